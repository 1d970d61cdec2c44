#pragma once

#include "common/core/AlbumRequests.h"
#include "common/core/LowSpeedRule.h"
#include "common/transfer/RequestEngine.h"
#include "common/transfer/RetryRule.h"
#include "common/transfer/WirePolicy.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ag {

/// A program's HTTP client: one RequestEngine driven by the program's WirePolicy, with the
/// options that every client takes (time limits, pump and abort check, proxy, retries, pacing,
/// cookies, observer, trusted certificates), each kept for the client's life. What a failure
/// says is the wire's. As an album run's AlbumRequests, it runs the requests N at a time
/// (1 included) on the engine, a photo carrying its referring page and a page the wire's
/// (WirePolicy::PageReferer), each answer judged by the wire (WirePolicy::JudgeAnswer). The client
/// must outlive the requests.
class SiteClient : public AlbumRequests {
public:
    /// The most requests run at once.
    static constexpr int kMaxWidth = RequestEngine::kMaxWidth;

    int MaxWidth() const override { return kMaxWidth; }
    void FetchMany(int width, const Next& next, const Done& done) override;
    /// What is no Exception, and EInterrupted (the user asked the whole program to stop now),
    /// go on; any other Exception fails its photo alone, its message the reason.
    std::string PhotoFailure(std::exception_ptr failure) const override;

    ~SiteClient() override;
    SiteClient(const SiteClient&) = delete;
    SiteClient& operator=(const SiteClient&) = delete;

    /// Connect limit: from the start of a request (name look-up included) until the
    /// connection stands. Stall limit: no byte of the answer for that long once connected, and
    /// the final answer's header whole within that long of the request going out, interim
    /// (1xx) answers included. Low-speed window: once the final header is whole, fewer than
    /// LowSpeedRule::kMinBytes (16 KiB) of the body in that long (a trickle). Defaults: 30 s,
    /// 60 s and 60 s, looked at every 50 ms or so. Passing any of them fails the request as the
    /// wire says, and so does a header line longer than libcurl takes (100 KiB). Each hop of a
    /// redirect chain starts the clocks anew.
    void SetTimeLimits(std::chrono::milliseconds connect, std::chrono::milliseconds stall,
                       std::chrono::milliseconds lowSpeedWindow = LowSpeedRule::kWindow);

    /// While a request runs or waits, `check` is called at least every 100 ms or so (on the
    /// calling thread), just after the pump; when it gives true the request stops at once, its
    /// connection is dropped, and EInterrupted is thrown. An empty function (the default) never
    /// stops a request.
    void SetAbortCheck(std::function<bool()> check) override;

    /// While a request runs or waits, `pump` is called every 25 ms or so: the window's
    /// ProcessMessages, so that it repaints and takes keys and clicks. The pump may throw: the
    /// request then stops at once, its connection is dropped, and the exception goes on
    /// unchanged. Time spent inside the pump (a modal box, say) does not count against the time
    /// limits. A request must not be started from inside the pump of a running one. An empty
    /// function (the default) pumps nothing.
    void SetPump(std::function<void()> pump);

    /// The proxy for the requests from now on, chosen for each hop as ProxyChoice says, by
    /// libcurl's rules: no value (the default) lets the environment decide; a URL replaces the
    /// proxy variables (no_proxy still applies, as in curl); an empty text turns every proxy
    /// off. A hop that fails at its proxy (ProxyChoice::FailedAtProxy) says so, naming the
    /// proxy without its password (texts::ProxyFailure).
    void SetProxy(std::optional<std::string> proxy);

    /// Retries from now on: a hop that fails transiently (RetryRule: a 5xx or 429 status, a
    /// refused, reset or dropped connection, a time limit) is tried again up to `retries`
    /// times, after the rule's waits, its sink emptied first (Clear()). The pump and the abort
    /// check run during a wait as during a request; `stopWaiting`, when it gives true, ends a
    /// wait at once and the failure or status stands. The message of a failure after more than
    /// one try says how many (texts::WithTries). No try of a hop starts once `total` has passed
    /// since its first try: the last failure or status stands. Default: 0, no retry.
    void SetRetries(int retries, std::function<bool()> stopWaiting = {},
                    std::chrono::milliseconds total = RetryRule::kMaxTotal);

    /// Pacing from now on, for the client's life: a pause before every request but the first
    /// (each place of a parallel run pausing before its own; the stop check of SetRetries ends
    /// a pause at once), and the most bytes per second that the answers bring in together. The
    /// default, none of either, sends the requests as they come.
    void SetPacing(RequestEngine::Pacing pacing);

    /// Cookies for every request from now on: those of a cookies file in the Netscape format
    /// (`lines`, its lines without their line ends, in order, as CookieStore reads them), each
    /// sent only to the host and path it belongs to, a secure one only over https, and those
    /// that answers set, within CookieStore's caps. A request whose cookies would pass
    /// CookieStore::kMaxLineBytes goes without the largest of them, and the observer hears
    /// their names (RequestObserver::CookiesLeftOut). None are sent before this is called.
    void SetCookies(const std::vector<std::string>& lines);

    /// `observer` (none when null, the default) hears the bytes and the end of every try of
    /// every request from now on, and every wait before a retry (RequestObserver); it must
    /// outlive the client or be replaced first.
    void SetObserver(RequestObserver* observer);

    /// The certificates (a PEM file) that an https server's certificate must chain to, in
    /// place of the system's, for the requests from now on: a private site's own. Empty (the
    /// default): the system's.
    void SetTrustedCertificates(std::string pemFile);

    /// Connections opened over the client's life (for showing reuse).
    long ConnectionsOpened() const;

    /// Waits for a socket of the caller's own (a download archive's database connection) while
    /// the requests under way go on: RequestEngine::WaitForSocket.
    bool WaitForSocket(int fd, bool forWrite, std::chrono::steady_clock::time_point until) {
        return engine_.WaitForSocket(fd, forWrite, until);
    }

protected:
    /// The client runs every request through `wire`.
    explicit SiteClient(std::unique_ptr<WirePolicy> wire);

    RequestEngine& Engine() { return engine_; }
    const RequestEngine& Engine() const { return engine_; }
    WirePolicy& Wire() { return *wire_; }
    const WirePolicy& Wire() const { return *wire_; }

private:
    std::unique_ptr<WirePolicy> wire_;
    std::function<bool()> abortCheck_;
    std::function<void()> pump_;
    RequestEngine engine_;
};

} // namespace ag
