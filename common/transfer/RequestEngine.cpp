#include "common/transfer/RequestEngine.h"

#include "common/transfer/CookieOrigin.h"

#include <curl/curl.h>

#include <algorithm>
#include <curl/curl.h>
#include <stdexcept>
#include <string_view>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

namespace ag {

namespace {

using Clock = std::chrono::steady_clock;

/// File descriptors that a request started beside others may need at once: one for its sink's
/// file, one for a new connection, and two for the wake-up pair of a name lookup.
constexpr int kDescriptorsPerRequest = 4;

/// True when the process can open `count` more file descriptors now; it opens them and closes
/// them again.
bool DescriptorsFree(int count) {
    std::vector<int> taken;
    taken.reserve(static_cast<std::size_t>(count));
    for (int fd; static_cast<int>(taken.size()) < count && (fd = ::eventfd(0, EFD_CLOEXEC)) >= 0;)
        taken.push_back(fd);
    for (const int fd : taken)
        ::close(fd);
    return static_cast<int>(taken.size()) == count;
}

/// What `failure` says, its lines joined by blanks.
std::string MessageOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        std::string text;
        for (const char c : std::string_view(e.what())) {
            if (c == '\r')
                continue;
            text += c == '\n' ? ' ' : c;
        }
        return text;
    } catch (...) {
        return {};
    }
}

} // namespace

/// Passes a hop's body on to the request's sink, unless the answer leads on to another hop.
/// The header of an answer is whole before its first body byte, so the policy can tell.
class RequestEngine::HopSink : public ByteSink {
public:
    HopSink(Slot& slot, const RequestPolicy& policy, RequestObserver* const& observer)
        : slot_(slot), policy_(policy), observer_(observer) {}
    void Write(const char* data, std::size_t size) override;
    void Clear() override;

private:
    Slot& slot_;
    const RequestPolicy& policy_;
    /// The engine's observer, as it is set now.
    RequestObserver* const& observer_;
};

/// One place of a run: its handle and request lines, and the request it runs.
struct RequestEngine::Slot {
    Slot(const RequestPolicy& policy, RequestObserver* const& observer)
        : sink(*this, policy, observer) {}

    EasyHandle easy;
    HeaderList headers;
    HopSink sink;
    std::unique_ptr<Transfer> transfer;
    Request request;
    RequestState state;
    int index = -1;
    bool busy = false;
    /// When the first try of the hop began: no try starts past the retries' total.
    Clock::time_point firstTry;
    /// While a retry waits: how the hop ends if the wait is ended, and when the retry starts.
    std::optional<HopEnd> waiting;
    Clock::time_point notBefore;
    /// While a try pauses before it starts (Pacing::pause); it starts at `notBefore`.
    bool pausing = false;
    /// When the try under way began, and the body bytes it has received.
    Clock::time_point tryStart;
    long long tryBytes = 0;
};

void RequestEngine::HopSink::Write(const char* data, std::size_t size) {
    slot_.tryBytes += static_cast<long long>(size);
    if (observer_ != nullptr)
        observer_->BytesReceived(size);
    if (!policy_.LeadsOn(*slot_.transfer, slot_.state))
        slot_.request.sink->Write(data, size);
}

void RequestEngine::HopSink::Clear() {
    slot_.request.sink->Clear();
}

RequestEngine::RequestEngine(RequestPolicy& policy) : policy_(policy) {}

RequestEngine::~RequestEngine() {
    // The transfers refer to the slots' handles and sinks: they go first.
    loop_.AbandonAll();
}

void RequestEngine::SetHook(TransferLoop::Hook hook) {
    loop_.SetHook(std::move(hook));
}

void RequestEngine::SetRetries(RetryRule rule, std::function<bool()> stopWaiting) {
    retry_ = rule;
    stopWaiting_ = std::move(stopWaiting);
}

void RequestEngine::SetPacing(Pacing pacing) {
    pacing_ = pacing;
    gate_.reset();
    if (pacing.bytesPerSecond > 0)
        gate_.emplace(pacing.bytesPerSecond);
}

void RequestEngine::SetCookies(const std::vector<std::string>& lines) {
    cookies_ = std::make_unique<CookieStore>(lines);
}

void RequestEngine::SendCookies(Slot& slot) {
    const std::optional<CookieOrigin> origin = CookieOrigin::Of(slot.state.url);
    if (!origin)
        return;
    CookieStore::Header header = cookies_->For(*origin);
    if (!header.value.empty()) {
        slot.headers.Add("Cookie: " + header.value);
        curl_easy_setopt(slot.easy.get(), CURLOPT_HTTPHEADER, slot.headers.get());
    }
    if (!header.leftOut.empty() && observer_ != nullptr)
        observer_->CookiesLeftOut(
            {origin->host, std::move(header.leftOut), CookieStore::kMaxLineBytes});
}

bool RequestEngine::StartTry(Slot& slot) {
    if (pacing_.pause.count() > 0 && anyTry_ && !std::exchange(slot.pausing, false)) {
        slot.pausing = true;
        slot.notBefore = Clock::now() + pacing_.pause;
        return true;
    }
    anyTry_ = true;
    try {
        policy_.Prepare(slot.easy, slot.headers, slot.state);
        if (cookies_)
            SendCookies(slot);
        // Each try's body is all the sink holds.
        slot.request.sink->Clear();
    } catch (...) {
        Finish(slot, 0, std::current_exception());
        return false;
    }
    slot.tryStart = Clock::now();
    slot.tryBytes = 0;
    if (++slot.state.tries == 1)
        slot.firstTry = slot.tryStart;
    slot.transfer = std::make_unique<Transfer>(slot.easy, slot.sink, limits_);
    // Photos run to megabytes: a larger buffer than the library's 16 KiB takes them in fewer
    // reads. Under a rate limit, small reads: a piece that the gate holds back waits a quarter
    // of a second or so.
    long readSize = kReadSize;
    if (gate_) {
        slot.transfer->SetRateGate(&*gate_);
        readSize = static_cast<long>(gate_->ReadSize());
    }
    curl_easy_setopt(slot.easy.get(), CURLOPT_BUFFERSIZE, readSize);
    loop_.Start(*slot.transfer);
    return true;
}

void RequestEngine::TryEnded(Slot& slot) {
    const Transfer& transfer = *slot.transfer;
    connectionsOpened_ += transfer.ConnectionsOpened();
    // Before anything follows: the next hop, a retry or another request may carry them.
    if (cookies_ && !transfer.CookiesSet().empty())
        if (const std::optional<CookieOrigin> origin = CookieOrigin::Of(slot.state.url))
            cookies_->Receive(*origin, transfer.CookiesSet());
    Record(slot);
    if (transfer.Ended() == Transfer::End::SinkFailed) {
        std::exception_ptr failure;
        try {
            transfer.RethrowSinkFailure();
        } catch (...) {
            failure = std::current_exception();
        }
        slot.transfer.reset();
        Finish(slot, 0, failure);
        return;
    }
    if (RetryRule::IsTransient(transfer) && policy_.MayRetry(transfer)) {
        if (const auto delay = retry_.DelayBefore(slot.state.tries, transfer.RetryAfter(),
                                                  Clock::now() - slot.firstTry);
            delay && !(stopWaiting_ && stopWaiting_())) {
            slot.waiting = policy_.Judge(transfer, slot.state);
            slot.notBefore = Clock::now() + *delay;
            if (observer_ != nullptr) {
                RetryWait wait{*delay, slot.state.tries + 1, retry_.Retries() + 1, {}};
                if (transfer.Ended() == Transfer::End::Done && transfer.Status().code != 0)
                    wait.reason = transfer.Status().text;
                else if (slot.waiting->failure)
                    wait.reason = MessageOf(slot.waiting->failure);
                observer_->RetryWaiting(wait);
            }
            slot.transfer.reset();
            return;
        }
    }
    HopEnd end = policy_.Judge(transfer, slot.state);
    slot.transfer.reset();
    EndHop(slot, std::move(end));
}

void RequestEngine::Record(const Slot& slot) const {
    if (observer_ == nullptr)
        return;
    const Transfer& transfer = *slot.transfer;
    RequestRecord record;
    const char* method = nullptr;
    if (curl_easy_getinfo(transfer.Easy().get(), CURLINFO_EFFECTIVE_METHOD, &method) == CURLE_OK &&
        method != nullptr)
        record.method = method;
    else
        record.method = "GET";
    record.address = slot.state.url;
    if (transfer.Ended() == Transfer::End::Done) {
        record.status = transfer.Status().code;
        record.reason = transfer.Status().text;
    }
    record.bytes = slot.tryBytes;
    record.duration =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - slot.tryStart);
    // A connection opened to a proxy whose tunnel then failed is counted too, though the
    // request never went out.
    if (transfer.ConnectionsOpened() > 0)
        record.connection = RequestRecord::Connection::New;
    else if (transfer.Connected())
        record.connection = RequestRecord::Connection::Reused;
    observer_->TryEnded(record);
}

void RequestEngine::EndHop(Slot& slot, HopEnd end) {
    switch (end.kind) {
    case HopEnd::Kind::Answer:
        Finish(slot, end.status, nullptr, std::move(end.statusText));
        return;
    case HopEnd::Kind::Failure:
        Finish(slot, 0, std::move(end.failure));
        return;
    case HopEnd::Kind::Follow:
        ++slot.state.hop;
        slot.state.address = std::move(end.next);
        slot.state.tries = 0;
        StartTry(slot);
        return;
    }
}

void RequestEngine::Finish(Slot& slot, int status, std::exception_ptr failure,
                           std::string statusText) {
    slot.busy = false;
    slot.waiting.reset();
    slot.pausing = false;
    if (slot.request.lastAddress != nullptr)
        *slot.request.lastAddress = slot.state.address;
    (*done_)(slot.index, Outcome{status, std::move(failure), slot.state.address, slot.state.tries,
                                 std::move(statusText)});
}

RequestEngine::Outcome RequestEngine::Run(const Request& request) {
    std::optional<Outcome> outcome;
    bool given = false;
    RunParallel(
        1,
        [&]() -> std::optional<Request> {
            if (std::exchange(given, true))
                return std::nullopt;
            return request;
        },
        [&](int, Outcome ended) { outcome = std::move(ended); });
    return std::move(*outcome);
}

bool RequestEngine::StartRequests(int width, const std::function<std::optional<Request>()>& next,
                                  int& started) {
    const auto places = slots_.begin() + width;
    const bool busy =
        std::any_of(slots_.begin(), places, [](const auto& slot) { return slot->busy; });
    // Requests started in this round: their connections are opened only once the loop runs, so
    // their descriptors are not taken yet.
    int starting = 0;
    for (auto place = slots_.begin(); place != places; ++place) {
        Slot& slot = **place;
        if (slot.busy)
            continue;
        // Beside other requests, a request waits for an end until it can have the file
        // descriptors it needs: started without them, it would fail for want of them (its file
        // not made, its connection refused). Alone, it starts all the same and fails with its
        // own reason, as one after another.
        if ((busy || starting > 0) && !DescriptorsFree(kDescriptorsPerRequest * (starting + 1)))
            return true;
        std::optional<Request> request = next();
        if (!request)
            return false;
        slot.busy = true;
        slot.request = std::move(*request);
        slot.index = started++;
        slot.state = RequestState{};
        slot.state.requested = slot.state.address = slot.request.address;
        slot.state.referer = slot.request.referer;
        if (StartTry(slot))
            ++starting;
    }
    return true;
}

std::optional<std::chrono::steady_clock::time_point> RequestEngine::ResumeWaits(int width) {
    std::optional<Clock::time_point> until;
    for (auto place = slots_.begin(); place != slots_.begin() + width; ++place) {
        Slot& slot = **place;
        if (!slot.busy || slot.transfer)
            continue;
        const bool stop = stopWaiting_ && stopWaiting_();
        if (!slot.pausing) {
            if (stop) {
                HopEnd end = std::move(*slot.waiting);
                EndHop(slot, std::move(end));
            } else if (Clock::now() >= slot.notBefore) {
                slot.waiting.reset();
                StartTry(slot);
            } else if (!until || slot.notBefore < *until) {
                until = slot.notBefore;
            }
        }
        // The try that a retry or a hop just started may pause first.
        if (!slot.busy || slot.transfer || !slot.pausing)
            continue;
        if (stop || Clock::now() >= slot.notBefore)
            StartTry(slot);
        else if (!until || slot.notBefore < *until)
            until = slot.notBefore;
    }
    // A wait is looked at every slice, so that `stopWaiting` ends it at once.
    if (until && stopWaiting_)
        until = std::min(*until, Clock::now() + TransferLoop::kSlice);
    return until;
}

std::optional<std::chrono::steady_clock::time_point> RequestEngine::ResumeReceiving() {
    if (!gate_)
        return std::nullopt;
    bool held = false;
    bool running = false;
    for (const auto& slot : slots_) {
        if (!slot->transfer)
            continue;
        running = true;
        if (!slot->transfer->ReceivePaused())
            continue;
        if (Clock::now() >= gate_->ReadyAt())
            slot->transfer->Resume();
        held = held || slot->transfer->ReceivePaused();
    }
    if (held)
        return gate_->ReadyAt();
    // A transfer may be held back in any slice: the loop comes back here every slice.
    if (running)
        return Clock::now() + TransferLoop::kSlice;
    return std::nullopt;
}

void RequestEngine::RunParallel(int width, const std::function<std::optional<Request>()>& next,
                                const std::function<void(int, Outcome)>& done) {
    if (running_)
        throw std::logic_error("RequestEngine run from its own hook");
    width = std::clamp(width, 1, kMaxWidth);
    while (static_cast<int>(slots_.size()) < width)
        slots_.push_back(std::make_unique<Slot>(policy_, observer_));
    const auto places = slots_.begin() + width;

    // Whatever ends the run early (the hook, `next`, `done`) abandons every request under way;
    // the slots forget them too.
    struct Reset {
        RequestEngine& engine;
        ~Reset() {
            engine.loop_.AbandonAll();
            for (const auto& slot : engine.slots_) {
                slot->busy = false;
                slot->transfer.reset();
                slot->waiting.reset();
                slot->pausing = false;
            }
            engine.running_ = false;
            engine.done_ = nullptr;
        }
    } reset{*this};
    running_ = true;
    done_ = &done;

    int started = 0;
    for (;;) {
        const bool more = StartRequests(width, next, started);
        std::optional<Clock::time_point> until = ResumeWaits(width);
        if (std::none_of(slots_.begin(), places, [](const auto& slot) { return slot->busy; })) {
            if (!more)
                return;
            continue; // a wait was ended and its place is free
        }
        if (const auto ready = ResumeReceiving(); ready && (!until || *ready < *until))
            until = ready;
        for (Transfer* ended : loop_.Next(until)) {
            const auto found = std::find_if(slots_.begin(), places, [&](const auto& slot) {
                return slot->transfer.get() == ended;
            });
            if (found != places)
                TryEnded(**found);
        }
    }
}

} // namespace ag
