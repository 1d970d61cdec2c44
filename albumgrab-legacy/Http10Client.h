#pragma once

#include "albumgrab-legacy/HttpRequestError.h"
#include "common/core/ByteSink.h"
#include "common/transfer/RequestEngine.h"
#include "common/transfer/SiteClient.h"

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace legacy {

/// The HTTP component of the legacy window (`Getter`): HTTP/1.0 GET requests that carry
/// exactly these lines and nothing else:
///   GET <path and query> HTTP/1.0
///   Host: <host[:port] as the address names it>
///   Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff
///   Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript
///   Content-type: application/x-www-form-urlencoded
///   Cookie: <the cookies that belong to the address>   (only after SetCookies, when any do)
///   <empty line>
/// Port 80 unless the address names one; no credentials (user information in an address is
/// dropped); a connection of its own for every request. Through an HTTP proxy (see SetProxy)
/// the first line names the whole address instead, "GET http://<host[:port] as the address
/// names it><path and query> HTTP/1.0", and the other lines stay the same; through a SOCKS
/// proxy the request is the direct one. The body is everything after the answer's header until
/// the server closes the connection (or up to its Content-Length; a connection that ends early
/// is a failure). Path bytes that cannot stand in a request line (space, control characters)
/// are sent percent-encoded; everything else of the path goes out as the address gives it.
/// Every request runs on one ag::RequestEngine: its hops, tries, time limits and pump.
///
/// Redirects (300, 301, 302, 303, 307 or 308 with a Location) are followed, up to
/// kMaxRedirects in a row, to http addresses only; their own bodies are dropped. Every other
/// status is a final answer like any other: its body is delivered and its status returned,
/// errors included, and so are the 3xx answers that are not followed (304, 305, 306, 309..399,
/// and a redirect code without a Location). The component judges no status: a caller that
/// stores bodies decides which final statuses give a usable one (the legacy job keeps only
/// those below 300).
///
/// While a request waits (name, connection, each piece of the answer) the component calls
/// its pump every kPumpSliceMs or so, so the window repaints and takes clicks. The pump may
/// throw: the request is then abandoned, its connection closed, and the exception goes on
/// unchanged. Time spent inside the pump (a modal box, say) does not count against the time
/// limits. A request must not be started from inside the pump of a running one.
///
/// Its options are ag::SiteClient's (no https address is requested, so trusted certificates
/// change nothing). Past a time limit a request fails with EHttpRequestError ("... failed:
/// connection timed out", "no data received for <limit>", "no complete header within <limit>",
/// "less than 16384 bytes received in <window>"), and so does a header line longer than the
/// library takes (texts::kHeaderLineTooLong); its Reason() says the same in Russian
/// (texts::ConnectTookTooLong, NoDataWithin, HeaderNotWithin, TooSlow,
/// kHeaderLineTooLongReason). A hop that fails at its proxy, a 407 answer included, throws
/// EHttpRequestError naming the proxy without its password (ag::texts::ProxyFailure; its
/// Reason() ag::texts::AtProxy): a proxy's answer is never delivered as the site's. Without a
/// proxy given (SetProxy), http_proxy, all_proxy, ALL_PROXY and no_proxy are read as libcurl
/// reads them.
class Http10Client : public ag::SiteClient {
public:
    /// Dispatches the window's waiting events; may throw to abandon the request.
    using Pump = std::function<void()>;

    static constexpr int kMaxRedirects = 10;
    static constexpr int kPumpSliceMs = 25;

    /// True for the statuses that are followed when the answer names a Location: 300, 301,
    /// 302, 303, 307 and 308.
    static bool IsFollowedRedirect(int status);

    explicit Http10Client(Pump pump = {});
    ~Http10Client() override;
    Http10Client(const Http10Client&) = delete;
    Http10Client& operator=(const Http10Client&) = delete;

    /// GETs `address` and writes the final answer's body into `sink` as it arrives, whatever
    /// its status; the sink is emptied (Clear()) before each try, once the address has been
    /// accepted, and is not closed. Returns the final status code. Throws EHttpRequestError
    /// (see the class) before touching the sink when the address is refused or another
    /// request runs (from the pump), and when the request fails; a sink's exception ends the
    /// request and goes on.
    int Get(const std::string& address, ag::ByteSink& sink);

    /// One request of GetParallel. The sink is the caller's; it must live until the request's
    /// `done` has been called, or until GetParallel has thrown.
    struct ParallelRequest {
        std::string address;
        ag::ByteSink* sink = nullptr;
    };

    /// How a request of GetParallel ended: the final status as Get returns it, or the failure
    /// Get would throw; the address, tries and status text of its last hop, as LastAddress(),
    /// Tries() and StatusText() tell them after Get.
    using Outcome = ag::RequestEngine::Outcome;

    /// Runs requests as Get does, up to `width` (1 to kMaxWidth) at a time, each over a
    /// connection of its own, as ag::RequestEngine::RunParallel says: `next` is asked whenever
    /// a place is free (and the process can open a few more files), `done(index, outcome)`
    /// tells each end, `index` counting the requests from 0 in the order `next` gave them. The
    /// pump runs as in Get; what it throws goes on at once, every request under way abandoned
    /// (its connection closed, no `done` for it).
    void GetParallel(int width, const std::function<std::optional<ParallelRequest>()>& next,
                     const std::function<void(int index, Outcome outcome)>& done);

    /// Tries of the last hop of the last Get (1 unless it was retried; 0 when its address was
    /// refused).
    int Tries() const;

    /// The address of the last hop of the last Get: its own address, or the target of the
    /// last redirect it followed (or refused).
    const std::string& LastAddress() const;

    /// The status line of the last Get's final answer after its version, as the server sent
    /// it ("404 Not Found"); empty when it failed.
    const std::string& StatusText() const;

    /// Why `address` cannot be requested at all (Reason() of the EHttpRequestError that Get
    /// would throw before any request, an address with no host of its own going to the host of
    /// the last request); empty when it can be tried.
    std::string Refusal(const std::string& address) const override;

    /// A photo's failure as EHttpRequestError::Reason() tells it (its line names its address
    /// already), or the message of any other ag::Exception; EInterrupted and what is no
    /// ag::Exception go on.
    std::string PhotoFailure(std::exception_ptr failure) const override;

private:
    struct Impl;
    Impl& impl_;
};

} // namespace legacy
