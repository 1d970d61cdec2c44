#include "albumgrab-legacy/Http10Client.h"

#include "albumgrab-legacy/HttpAddress.h"
#include "common/core/AddressPassword.h"
#include "common/core/Convert.h"
#include "common/core/JobTexts.h"
#include "common/transfer/CurlError.h"
#include "common/transfer/EasyHandle.h"
#include "common/transfer/HeaderList.h"
#include "common/transfer/ProxyChoice.h"
#include "common/transfer/RequestEngine.h"
#include "common/transfer/RetryRule.h"
#include "common/transfer/Transfer.h"
#include "common/transfer/TransferLoop.h"
#include "common/transfer/WireRequest.h"

#include <optional>
#include <utility>

namespace legacy {

namespace {

static_assert(Http10Client::kPumpSliceMs == ag::TransferLoop::kSlice.count(),
              "the window is pumped once a slice of the transfer loop");

/// "60 s", or "250 ms" for limits that are no whole number of seconds.
std::string Duration(std::chrono::milliseconds limit) {
    if (limit.count() % 1000 == 0)
        return std::to_string(limit.count() / 1000) + " s";
    return std::to_string(limit.count()) + " ms";
}

/// The host of an authority ("host", "host:port", "[v6]:port"), for the proxy choice.
std::string HostOf(const std::string& authority) {
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        return close == std::string::npos ? authority : authority.substr(0, close + 1);
    }
    return authority.substr(0, authority.rfind(':'));
}

/// The message of a failed request for `address`: "Request for <address> failed: <what>", no
/// password shown.
std::string RequestFailed(const std::string& address, const std::string& what) {
    return "Request for " + ag::texts::Shortened(ag::WithoutPassword(address)) + " failed: " + what;
}

/// The reason of a request that failed below HTTP with `code`, in Russian: the library's own
/// words (`what`) quoted for the codes that have no text of ours.
std::string FailureReason(int code, const std::string& what) {
    switch (ag::CurlError::KindOf(code)) {
    case ag::CurlError::Kind::NameNotResolved:
        return ag::texts::kNameNotResolved;
    case ag::CurlError::Kind::CannotConnect:
        return ag::texts::kCannotConnect;
    case ag::CurlError::Kind::Dropped:
        return ag::texts::kConnectionDropped;
    case ag::CurlError::Kind::NothingAnswered:
        return ag::texts::kNothingAnswered;
    case ag::CurlError::Kind::AddressUnusable:
        return ag::texts::kAddressUnusable;
    case ag::CurlError::Kind::Other:
        break;
    }
    return ag::texts::NetworkError(what);
}

/// A photo's answer came whole with a final status that gives no photo.
class EPhotoStatus : public ag::Exception {
public:
    using Exception::Exception;
};

/// Tells `request` how its answer of `status` (`statusText` as the server sent it) after
/// `tries` ended: the failure of a photo whose status gives none, or a page's errorStatus.
std::exception_ptr JudgeStatus(const ag::AlbumRequests::Request& request, int status,
                               const std::string& statusText, int tries) {
    // A final 3xx is a redirect that the component does not follow (304, say): no photo and
    // no page either.
    if (status < 300)
        return nullptr;
    // The code, then the server's reason phrase, which is cut as every text from the network.
    const std::size_t space = statusText.find(' ');
    const std::string phrase = space == std::string::npos ? "" : statusText.substr(space + 1);
    const std::string shown = ag::texts::WithTries(
        ag::IntToStr(status) + (phrase.empty() ? "" : " " + ag::texts::Shortened(phrase)), tries);
    if (request.kind == ag::AlbumRequests::Kind::Photo)
        return std::make_exception_ptr(EPhotoStatus(shown));
    if (request.errorStatus != nullptr)
        *request.errorStatus = shown;
    return nullptr;
}

} // namespace

/// The client's policy on the engine: HTTP/1.0 lines on a connection of their own, redirects
/// followed, failures told as EHttpRequestError.
struct Http10Client::Impl : ag::WirePolicy {
    void Prepare(ag::EasyHandle& easy, ag::HeaderList& headers, ag::RequestState& request) override;
    bool LeadsOn(const ag::Transfer& transfer, const ag::RequestState&) const override {
        return IsFollowedRedirect(transfer.Status().code) && !transfer.Location().empty();
    }
    ag::HopEnd Judge(const ag::Transfer& transfer, const ag::RequestState& request) override;
    /// A photo whose final status is 300 or above (an error, or a redirect that is not
    /// followed, such as 304) fails, told as the answer's status line ("404 Not Found", with
    /// its tries). A page's body is read whatever its status; one of 300 or above is told as
    /// the request's errorStatus.
    std::exception_ptr JudgeAnswer(const ag::AlbumRequests::Request& request,
                                   const ag::RequestEngine::Outcome& outcome) const override {
        return JudgeStatus(request, outcome.status, outcome.statusText, outcome.tries);
    }

    /// Host of the previous request, for addresses that name none.
    std::string previousAuthority;
    /// The address, tries and status text of the last hop of the last Get.
    std::string lastAddress;
    int tries = 0;
    std::string statusText;
};

void Http10Client::Impl::Prepare(ag::EasyHandle& easy, ag::HeaderList& headers,
                                 ag::RequestState& request) {
    const HttpAddress address = ParseHttpAddress(request.address, previousAuthority);
    headers.Clear();
    headers.Add("Host: " + address.authority);
    headers.Add("Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff");
    headers.Add("Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript");
    headers.Add("Content-type: application/x-www-form-urlencoded");
    // Through a proxy the library would add "Proxy-Connection: Keep-Alive"; the request keeps
    // its own lines only (sent directly, this adds nothing).
    headers.Add("Proxy-Connection:");

    const std::string proxy = Proxies().For("http", HostOf(address.authority));
    const bool absoluteForm = !proxy.empty() && ag::ProxyChoice::TakesAbsoluteForm(proxy);

    ag::WireRequest wire;
    wire.url = address.url;
    wire.version = ag::WireRequest::Version::Http10;
    wire.keepConnection = false;
    // The request line carries the path as the address gives it; the library would
    // percent-encode bytes above 127. The full URL stays the base of relative redirects.
    // Through an HTTP proxy it names the whole address, as the proxy needs.
    wire.requestTarget = absoluteForm ? address.url : address.target;
    wire.proxy = proxy;
    ag::SetUpHop(easy, headers, wire);

    previousAuthority = address.authority;
    request.url = address.url;
    request.proxy = proxy;
}

ag::HopEnd Http10Client::Impl::Judge(const ag::Transfer& transfer,
                                     const ag::RequestState& request) {
    // A failure at the proxy names the proxy; no failure shows a password. `what` for the
    // message that names the address, `reason` for a line that names it already.
    const auto fail = [&](const std::string& what, const std::string& reason) {
        const bool atProxy = !request.proxy.empty() && ag::ProxyChoice::FailedAtProxy(transfer);
        return ag::HopEnd::Failure(std::make_exception_ptr(EHttpRequestError(
            ag::texts::WithTries(
                RequestFailed(request.address,
                              atProxy ? ag::texts::ProxyFailure(request.proxy, what) : what),
                request.tries),
            ag::texts::WithTries(atProxy ? ag::texts::AtProxy(request.proxy, reason) : reason,
                                 request.tries))));
    };
    const ag::TransferLimits& limits = transfer.Limits();
    switch (transfer.Ended()) {
    case ag::Transfer::End::ConnectTimedOut:
        return fail("connection timed out", ag::texts::ConnectTookTooLong(limits.connect.count()));
    case ag::Transfer::End::Stalled:
        return fail("no data received for " + Duration(limits.stall),
                    ag::texts::NoDataWithin(limits.stall.count()));
    case ag::Transfer::End::HeaderLate:
        return fail("no complete header within " + Duration(limits.stall),
                    ag::texts::HeaderNotWithin(limits.stall.count()));
    case ag::Transfer::End::HeaderLineTooLong:
        return fail(ag::texts::kHeaderLineTooLong, ag::texts::kHeaderLineTooLongReason);
    case ag::Transfer::End::Trickled:
        return fail("less than " + std::to_string(ag::LowSpeedRule::kMinBytes) +
                        " bytes received in " + Duration(limits.lowSpeedWindow),
                    ag::texts::TooSlow(ag::LowSpeedRule::kMinBytes, limits.lowSpeedWindow.count()));
    case ag::Transfer::End::Failed: {
        const int code = transfer.CurlCode();
        std::string what = ag::CurlError::Text(code);
        if (!transfer.ErrorText().empty())
            what += " (" + ag::WithoutPasswords(transfer.ErrorText()) + ")";
        return fail(what, FailureReason(code, what));
    }
    default:
        break;
    }
    // The proxy's own answer (407) is no answer of the site: no page, no photo.
    if (!request.proxy.empty() && ag::ProxyChoice::FailedAtProxy(transfer)) {
        const std::string status = ag::texts::Shortened(transfer.Status().text);
        return fail(status, status);
    }

    if (!LeadsOn(transfer, request))
        return ag::HopEnd::Answer(transfer.Status().code, transfer.Status().text);
    std::optional<std::string> next = transfer.RedirectUrl();
    if (!next)
        return fail("redirect to an unusable address", ag::texts::kRedirectUnusable);
    if (request.hop == kMaxRedirects)
        return ag::HopEnd::Failure(std::make_exception_ptr(EHttpRequestError(
            RequestFailed(request.requested,
                          "more than " + std::to_string(kMaxRedirects) + " redirects"),
            ag::texts::TooManyRedirects(kMaxRedirects))));
    return ag::HopEnd::Follow(std::move(*next));
}

Http10Client::Http10Client(Pump pump)
    : SiteClient(std::make_unique<Impl>()), impl_(static_cast<Impl&>(Wire())) {
    SetPump(std::move(pump));
}

Http10Client::~Http10Client() = default;

int Http10Client::Get(const std::string& address, ag::ByteSink& sink) {
    // Refused before the sink is touched.
    if (Engine().Running())
        throw EHttpRequestError(RequestFailed(address, "another request is still running"),
                                ag::texts::kAnotherRequestRunning);
    const ag::RequestEngine::Outcome outcome = Engine().Run({address, {}, &sink});
    impl_.lastAddress = outcome.lastAddress;
    impl_.tries = outcome.tries;
    impl_.statusText = outcome.statusText;
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    return outcome.status;
}

void Http10Client::GetParallel(int width,
                               const std::function<std::optional<ParallelRequest>()>& next,
                               const std::function<void(int, Outcome)>& done) {
    Engine().RunParallel(
        width,
        [&]() -> std::optional<ag::RequestEngine::Request> {
            std::optional<ParallelRequest> request = next();
            if (!request)
                return std::nullopt;
            return ag::RequestEngine::Request{std::move(request->address), {}, request->sink};
        },
        done);
}

int Http10Client::Tries() const {
    return impl_.tries;
}

const std::string& Http10Client::LastAddress() const {
    return impl_.lastAddress;
}

const std::string& Http10Client::StatusText() const {
    return impl_.statusText;
}

std::string Http10Client::Refusal(const std::string& address) const {
    try {
        ParseHttpAddress(address, impl_.previousAuthority);
    } catch (const EHttpRequestError& refused) {
        return refused.Reason();
    }
    return {};
}

std::string Http10Client::PhotoFailure(std::exception_ptr failure) const {
    try {
        std::rethrow_exception(failure);
    } catch (const EHttpRequestError& request) {
        // The photo's line names its address already.
        return request.Reason();
    } catch (...) {
        return SiteClient::PhotoFailure(std::current_exception());
    }
}

bool Http10Client::IsFollowedRedirect(int status) {
    switch (status) {
    case 300:
    case 301:
    case 302:
    case 303:
    case 307:
    case 308:
        return true;
    default:
        return false;
    }
}

} // namespace legacy
