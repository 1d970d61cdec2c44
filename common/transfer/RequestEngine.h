#pragma once

#include "common/core/ByteSink.h"
#include "common/core/RequestObserver.h"
#include "common/transfer/CookieStore.h"
#include "common/transfer/EasyHandle.h"
#include "common/transfer/HeaderList.h"
#include "common/transfer/RateGate.h"
#include "common/transfer/RetryRule.h"
#include "common/transfer/Transfer.h"
#include "common/transfer/TransferLimits.h"
#include "common/transfer/TransferLoop.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ag {

/// Where a request stands, for its client's policy: the hop under way and its tries.
struct RequestState {
    /// The address the request was made for.
    std::string requested;
    /// The referring page the request carries (for a client that sends one); may be empty.
    std::string referer;
    /// The address of the hop under way: the request's own, or the one the answer before led
    /// to, as it was named.
    std::string address;
    /// Set by RequestPolicy::Prepare: the address the hop goes to, and its proxy (empty for
    /// none). While Prepare runs they are still those of the hop before (empty before any).
    std::string url;
    std::string proxy;
    /// Hops before the one under way.
    int hop = 0;
    /// Tries of the hop under way, the running one included.
    int tries = 0;
};

/// How a hop ends once its last try is not made again.
struct HopEnd {
    enum class Kind {
        Answer, ///< the request's answer: `status`
        Follow, ///< another hop follows, at `next`
        Failure ///< the request fails with `failure`
    };
    Kind kind = Kind::Answer;
    int status = 0;
    std::string next;
    std::exception_ptr failure;
    /// With Answer, the status line after its version as the server sent it ("404 Not Found");
    /// may be empty.
    std::string statusText;

    static HopEnd Answer(int status, std::string statusText = {}) {
        return {Kind::Answer, status, {}, nullptr, std::move(statusText)};
    }
    static HopEnd Follow(std::string next) {
        return {Kind::Follow, 0, std::move(next), nullptr, {}};
    }
    static HopEnd Failure(std::exception_ptr failure) {
        return {Kind::Failure, 0, {}, std::move(failure), {}};
    }
};

/// What a client gives the engine: the request it sends on a handle, which answers lead on to
/// another hop, and what a failure becomes. Called on the engine's thread only.
class RequestPolicy {
public:
    virtual ~RequestPolicy() = default;

    /// Sets `easy` up for a try of `request`'s hop (address, request lines in `headers`, which
    /// stays untouched until the next Prepare on that handle but for the Cookie line that the
    /// engine adds at its end after Prepare, proxy), and sets request.url and
    /// request.proxy. Throws the request's failure when its address is refused: nothing is
    /// requested then and the sink is not touched.
    virtual void Prepare(EasyHandle& easy, HeaderList& headers, RequestState& request) = 0;

    /// True when the answer of `transfer`, its header whole, leads on to another hop: its body
    /// is then not passed on to the sink.
    virtual bool LeadsOn(const Transfer& transfer, const RequestState& request) const = 0;

    /// False when `transfer`, ended, is not tried again even though it failed transiently (an
    /// answer that names where to go instead, say).
    virtual bool MayRetry(const Transfer& /*transfer*/) const { return true; }

    /// How `transfer`, ended (neither SinkFailed nor Abandoned) and not tried again, ends the
    /// hop.
    virtual HopEnd Judge(const Transfer& transfer, const RequestState& request) = 0;
};

/// Runs requests, any number at once, each through its hops and tries, on one TransferLoop of
/// the calling thread: a hop is tried again after a transient failure as the RetryRule says
/// (its sink emptied before every try), an answer that the policy follows starts the next
/// hop, and every request ends once, with an answer or a failure. Connections that servers
/// keep alive are reused by later requests. Running one request is running N = 1.
class RequestEngine {
public:
    /// One request: where to, from which referring page, into which sink. The sink is the
    /// caller's; it must live until the request has ended or the run has thrown.
    struct Request {
        std::string address;
        std::string referer;
        ByteSink* sink = nullptr;
        /// When set, receives the address the request ended at (Outcome::lastAddress) before
        /// its end is told. Must live as the sink does.
        std::string* lastAddress = nullptr;
    };

    /// How a request ended.
    struct Outcome {
        /// The final answer's status; 0 on failure.
        int status = 0;
        /// Empty for an answer; else the policy's failure, or what the sink threw.
        std::exception_ptr failure;
        /// The address of its last hop: its own, or the one its last answer led to (or that
        /// was refused).
        std::string lastAddress;
        /// Tries of its last hop.
        int tries = 0;
        /// The final answer's status text as the policy gave it (HopEnd::statusText); empty on
        /// failure.
        std::string statusText;
    };

    /// The most requests run at once.
    static constexpr int kMaxWidth = limits::kWidth;
    /// The library's read buffer of a request without a rate limit, in bytes. A fast link fills
    /// it to the brim, so all of it is resident while a request runs: four times the library's
    /// 16 KiB takes a photo in few reads, and more saves no time.
    static constexpr long kReadSize = 64L * 1024L;

    /// `policy` must outlive the engine.
    explicit RequestEngine(RequestPolicy& policy);
    ~RequestEngine();
    RequestEngine(const RequestEngine&) = delete;
    RequestEngine& operator=(const RequestEngine&) = delete;

    /// Called between short slices while requests run or wait: see TransferLoop::Hook. What
    /// it throws goes on at once from Run or RunParallel, every request abandoned (its
    /// connection closed, no `done` for it).
    void SetHook(TransferLoop::Hook hook);
    void SetTimeLimits(TransferLimits limits) { limits_ = limits; }
    /// `stopWaiting`, when it gives true, ends a wait before a retry at once: the hop ends as
    /// its last try did. It ends a pause (see Pacing) at once too: the try starts then.
    void SetRetries(RetryRule rule, std::function<bool()> stopWaiting);
    /// `observer` (none when null, the default) hears every try's bytes and end and every wait
    /// before a retry; it must outlive the engine or be replaced first.
    void SetObserver(RequestObserver* observer) { observer_ = observer; }

    /// How the requests of the engine's life are spaced and slowed.
    struct Pacing {
        /// A pause before every try but the engine's first, each place of a run pausing before
        /// each of its own (a retry after its wait, a hop that follows an answer). 0: none.
        std::chrono::milliseconds pause{0};
        /// The most bytes per second that the answers under way bring in together (one
        /// RateGate for all of them, for the engine's life). 0: no limit.
        std::int64_t bytesPerSecond = 0;
    };
    void SetPacing(Pacing pacing);

    /// Sends and keeps cookies from now on, for the engine's life: those of a cookies file
    /// first, `lines` being its lines (see CookieStore), then those that answers set. Each try
    /// carries the Cookie line that the store gives for its address, after the policy's lines;
    /// the observer hears of the cookies left out of it. Throws std::bad_alloc when it cannot
    /// keep them.
    void SetCookies(const std::vector<std::string>& lines);

    /// Runs `request` to its end. Throws std::logic_error when called while the engine runs
    /// (from its hook).
    Outcome Run(const Request& request);

    /// Runs requests up to `width` (1 to kMaxWidth) at a time. Whenever a place is free,
    /// `next` is asked for the next request. It may give none for now: it is asked again at
    /// the next turn of the loop (a request's end, a wait's, a slice), and the call returns
    /// once it gives none with no request under way or waiting. While other requests are under way,
    /// `next` is asked only when the process can open a few more file descriptors (a file for the
    /// sink, a connection); otherwise the free place waits for a request to end, so that a low
    /// limit of open files runs fewer requests at once instead of failing them. A request waiting
    /// to be tried again keeps its place. `done(index, outcome)` tells each end, `index` counting
    /// the requests from 0 in the order `next` gave them. What `next` and `done` throw goes on
    /// as the hook's does. Throws std::logic_error when called while the engine runs.
    void RunParallel(int width, const std::function<std::optional<Request>()>& next,
                     const std::function<void(int index, Outcome outcome)>& done);

    /// Waits for a socket of the caller's own while the requests under way go on: see
    /// TransferLoop::WaitForSocket. Made for a look-up in a database that `next` of
    /// RunParallel asks for; throws std::logic_error when called from the hook.
    bool WaitForSocket(int fd, bool forWrite, std::chrono::steady_clock::time_point until) {
        return loop_.WaitForSocket(fd, forWrite, until);
    }

    /// True while Run or RunParallel is under way (inside the hook, say).
    bool Running() const { return running_; }

    /// Connections opened over the engine's life.
    long ConnectionsOpened() const { return connectionsOpened_; }

private:
    struct Slot;
    class HopSink;

    /// Asks `next` for requests for the free places of the first `width` slots and starts
    /// them, numbering them on from `started`; false when `next` gave none this time.
    bool StartRequests(int width, const std::function<std::optional<Request>()>& next,
                       int& started);
    /// Starts the retries of the first `width` slots whose wait has passed, and ends the hops
    /// whose wait `stopWaiting` ends (the end of their last try standing); gives when the
    /// nearest of the other waits passes, if any waits.
    std::optional<std::chrono::steady_clock::time_point> ResumeWaits(int width);
    /// Starts a try of the slot's hop; false when the policy refused its address (the slot
    /// has then ended).
    bool StartTry(Slot& slot);
    /// Decides what follows the slot's ended transfer.
    void TryEnded(Slot& slot);
    /// Ends the slot's hop as `end` says: another hop, or the request's end.
    void EndHop(Slot& slot, HopEnd end);
    void Finish(Slot& slot, int status, std::exception_ptr failure, std::string statusText = {});
    /// Lets the transfers that the rate gate held back go on once it allows; gives when to
    /// look again: when the gate allows, if any still waits, else the next slice while any
    /// runs (any may be held back meanwhile).
    std::optional<std::chrono::steady_clock::time_point> ResumeReceiving();
    /// Tells the observer how the slot's ended transfer went.
    void Record(const Slot& slot) const;
    /// Adds the Cookie line for the slot's hop to its request lines.
    void SendCookies(Slot& slot);

    RequestPolicy& policy_;
    TransferLoop loop_;
    TransferLimits limits_;
    RetryRule retry_;
    std::function<bool()> stopWaiting_;
    Pacing pacing_;
    std::optional<RateGate> gate_;
    /// True once a try has started: every later one pauses first.
    bool anyTry_ = false;
    /// Before the slots: their handles go first.
    std::unique_ptr<CookieStore> cookies_;
    RequestObserver* observer_ = nullptr;
    std::vector<std::unique_ptr<Slot>> slots_;
    const std::function<void(int, Outcome)>* done_ = nullptr;
    long connectionsOpened_ = 0;
    bool running_ = false;
};

} // namespace ag
