#include "albumgrab/HttpClient.h"

#include "common/core/AddressPassword.h"
#include "common/core/JobTexts.h"
#include "common/transfer/CurlError.h"
#include "common/transfer/EasyHandle.h"
#include "common/transfer/HeaderList.h"
#include "common/transfer/ProxyChoice.h"
#include "common/transfer/RequestEngine.h"
#include "common/transfer/RetryRule.h"
#include "common/transfer/Transfer.h"
#include "common/transfer/UrlParts.h"
#include "common/transfer/WireRequest.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <strings.h>
#include <utility>
#include <vector>

namespace albumgrab {

namespace {

/// True when the address begins with "scheme://".
bool HasScheme(std::string_view address) {
    const auto colon = address.find("://");
    if (colon == std::string_view::npos || colon == 0)
        return false;
    const auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!isAlpha(address[0]))
        return false;
    return std::all_of(
        address.begin(), address.begin() + static_cast<std::ptrdiff_t>(colon), [&](char c) {
            return isAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        });
}

bool IsHttpUrl(std::string_view url) {
    return url.size() >= 7 && (::strncasecmp(url.data(), "http://", 7) == 0 ||
                               (url.size() >= 8 && ::strncasecmp(url.data(), "https://", 8) == 0));
}

/// True when a Location `to` (absolute) would lead a request for `from` off https to http.
bool LeavesHttps(std::string_view from, std::string_view to) {
    return from.size() >= 8 && ::strncasecmp(from.data(), "https://", 8) == 0 && to.size() >= 7 &&
           ::strncasecmp(to.data(), "http://", 7) == 0;
}

/// A header value as it may go on the wire: CR and LF bytes would start a header line of
/// their own, so they are dropped.
std::string HeaderValue(std::string value) {
    value.erase(
        std::remove_if(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n'; }),
        value.end());
    return value;
}

/// The failure that `transfer`, ended without success after `tries` through `proxy` (empty for
/// none), stands for.
[[noreturn]] void ThrowFailureOf(const ag::Transfer& transfer, int tries,
                                 const std::string& proxy) {
    const ag::TransferLimits& limits = transfer.Limits();
    // A failure at the proxy names the proxy.
    const bool atProxy = !proxy.empty() && ag::ProxyChoice::FailedAtProxy(transfer);
    const auto reason = [&](const std::string& text) {
        return ag::texts::WithTries(atProxy ? ag::texts::ProxyFailure(proxy, text) : text, tries);
    };
    const auto timedOut = [&](const std::string& text) {
        return EIdSocketError(ag::CurlError::kTimedOut, "Operation timed out: " + reason(text));
    };
    switch (transfer.Ended()) {
    case ag::Transfer::End::ConnectTimedOut:
        throw timedOut("no connection within " + std::to_string(limits.connect.count()) +
                       " milliseconds");
    case ag::Transfer::End::Stalled:
        throw timedOut("no data received for " + std::to_string(limits.stall.count()) +
                       " milliseconds");
    case ag::Transfer::End::HeaderLate:
        throw timedOut("no complete header within " + std::to_string(limits.stall.count()) +
                       " milliseconds");
    case ag::Transfer::End::HeaderLineTooLong:
        throw EIdSocketError(ag::CurlError::kReceiveError, reason(ag::texts::kHeaderLineTooLong));
    case ag::Transfer::End::Trickled:
        throw timedOut("less than " + std::to_string(ag::LowSpeedRule::kMinBytes) +
                       " bytes received in " + std::to_string(limits.lowSpeedWindow.count()) +
                       " milliseconds");
    case ag::Transfer::End::Failed: {
        const long osErrno = transfer.OsErrno();
        // libcurl's words may name the proxy's address, password and all.
        const std::string text = !transfer.ErrorText().empty()
                                     ? ag::WithoutPasswords(transfer.ErrorText())
                                     : ag::CurlError::Text(transfer.CurlCode());
        throw EIdSocketError(osErrno != 0 ? static_cast<int>(osErrno) : transfer.CurlCode(),
                             reason(text));
    }
    default:
        break;
    }
    const int code = transfer.Status().code;
    // The status line without its first word: the code and the reason as the server sent them,
    // the reason phrase Shortened.
    const std::string& text = transfer.Status().text;
    const std::size_t space = text.find(' ');
    const std::size_t phrase = space == std::string::npos ? text.size() : space + 1;
    const std::string shown = text.substr(0, phrase) + ag::texts::Shortened(text.substr(phrase));
    throw EIdProtocolReplyError(code, reason(text.empty() ? std::to_string(code) : shown));
}

std::exception_ptr FailureOf(const ag::Transfer& transfer, int tries, const std::string& proxy) {
    try {
        ThrowFailureOf(transfer, tries, proxy);
    } catch (...) {
        return std::current_exception();
    }
}

} // namespace

/// The client's policy on the engine: its request lines, its one retry at a Location, its
/// failures.
struct HttpClient::Impl : ag::WirePolicy {
    explicit Impl(const HttpClient& client) : client(client) {}

    void Prepare(ag::EasyHandle& easy, ag::HeaderList& headers, ag::RequestState& request) override;
    bool LeadsOn(const ag::Transfer& transfer, const ag::RequestState& request) const override {
        return request.hop < locations && !transfer.Location().empty();
    }
    /// An answer with a Location is for the retry at that Location, which comes first.
    bool MayRetry(const ag::Transfer& transfer) const override {
        return transfer.Ended() != ag::Transfer::End::Done || transfer.Location().empty();
    }
    ag::HopEnd Judge(const ag::Transfer& transfer, const ag::RequestState& request) override;
    std::string PageReferer() const override { return lastReferer; }

    std::string Resolve(const std::string& address) const;
    void FillHeaders(ag::HeaderList& headers, const std::string& referer) const;
    /// The Location header of the answer of `transfer`, resolved.
    static std::string ResolveLocation(const ag::Transfer& transfer);
    /// The proxy that a request for `url` goes through (empty for none).
    std::string ProxyFor(const std::string& url) const;

    const HttpClient& client;
    /// Locations a request follows: 1, or 0 while Get runs.
    int locations = 1;
    /// The last http or https address requested: the origin of a path-only address.
    std::string previousUrl;
    /// Location of the last answer, resolved.
    std::string location;
    /// The referring page of the last request started.
    std::string lastReferer;
};

void HttpClient::Impl::Prepare(ag::EasyHandle& easy, ag::HeaderList& headers,
                               ag::RequestState& request) {
    // Before its hop starts, `request.url` is the address whose answer named the Location.
    if (request.hop > 0 && LeavesHttps(request.url, request.address))
        throw ERedirectRefused();
    location.clear();
    lastReferer = request.referer;
    request.url = Resolve(request.address);
    if (IsHttpUrl(request.url))
        previousUrl = request.url;

    FillHeaders(headers, request.referer);
    ag::WireRequest wire;
    wire.url = request.url;
    wire.httpsToo = true;
    wire.proxy = ProxyFor(request.url);
    wire.trustedCertificates = TrustedCertificates();
    request.proxy = wire.proxy;
    ag::SetUpHop(easy, headers, wire);
}

ag::HopEnd HttpClient::Impl::Judge(const ag::Transfer& transfer, const ag::RequestState& request) {
    location.clear();
    if (transfer.Ended() == ag::Transfer::End::Done) {
        location = ResolveLocation(transfer);
        const int code = transfer.Status().code;
        if (code >= 200 && code < 300 && location.empty())
            return ag::HopEnd::Answer(code);
    }
    if (!location.empty() && request.hop < locations)
        return ag::HopEnd::Follow(location);
    return ag::HopEnd::Failure(FailureOf(transfer, request.tries, request.proxy));
}

std::string HttpClient::Impl::Resolve(const std::string& address) const {
    if (HasScheme(address) || previousUrl.empty())
        return address;
    const std::optional<ag::UrlParts> previous = ag::UrlParts::Of(previousUrl);
    if (!previous)
        return address;
    if (address.rfind("//", 0) == 0)
        return previous->scheme + ":" + address;
    std::string origin = previous->scheme + "://" + previous->host;
    if (!previous->port.empty())
        origin += ":" + previous->port;
    return origin + (address.rfind('/', 0) == 0 ? "" : "/") + address;
}

void HttpClient::Impl::FillHeaders(ag::HeaderList& headers, const std::string& referer) const {
    const RequestSettings& request = client.Request;
    headers.Clear();
    // A name with nothing after its colon removes libcurl's own line of that name ("Accept:
    // */*"); our lines follow Host in the order given here.
    const std::string accept = HeaderValue(request.Accept);
    headers.Add(accept.empty() ? "Accept:" : "Accept: " + accept);
    if (const std::string line = HeaderValue(referer); !line.empty())
        headers.Add("Referer: " + line);
    const std::string userAgent = HeaderValue(request.UserAgent);
    headers.Add(userAgent.empty() ? "User-Agent:" : "User-Agent: " + userAgent);
    // Through a proxy libcurl would add "Proxy-Connection: Keep-Alive", a line that no HTTP
    // version defines (HTTP/1.1 keeps the connection anyway); sent directly it adds nothing.
    headers.Add("Proxy-Connection:");
}

std::string HttpClient::Impl::ResolveLocation(const ag::Transfer& transfer) {
    const std::string& locationHeader = transfer.Location();
    if (locationHeader.empty())
        return {};
    // libcurl resolves the Location of a 3xx answer itself; for any other status it keeps
    // none, so the header is resolved against the address that was requested.
    if (const std::optional<std::string> redirect = transfer.RedirectUrl();
        redirect && !redirect->empty())
        return *redirect;
    if (const std::optional<std::string> effective = transfer.EffectiveUrl()) {
        std::string resolved = ag::ResolveUrl(*effective, locationHeader);
        if (!resolved.empty())
            return resolved;
    }
    return locationHeader;
}

std::string HttpClient::Impl::ProxyFor(const std::string& url) const {
    // The choice is made here, as libcurl would make it from the environment, so that a
    // failure at the proxy can name it. An address without scheme is http; one that libcurl
    // cannot read goes nowhere, proxy or not.
    const std::optional<ag::UrlParts> parsed =
        ag::UrlParts::Of(HasScheme(url) ? url : "http://" + url);
    return parsed ? Proxies().For(parsed->scheme, parsed->host) : std::string();
}

HttpClient::HttpClient()
    : SiteClient(std::make_unique<Impl>(*this)), impl_(static_cast<Impl&>(Wire())) {}

HttpClient::~HttpClient() = default;

const std::string& HttpClient::Location() const {
    return impl_.location;
}

const std::string& HttpClient::LastReferer() const {
    return impl_.lastReferer;
}

void HttpClient::Run(const ag::RequestEngine::Request& request, int locations) {
    if (Engine().Running())
        throw std::logic_error("HttpClient used from its own pump");
    // Told even when the request is abandoned.
    if (request.lastAddress != nullptr)
        *request.lastAddress = request.address;
    impl_.location.clear();
    tries_ = 0;
    impl_.locations = locations;
    struct Restore {
        int& locations;
        ~Restore() { locations = 1; }
    } restore{impl_.locations};
    const ag::RequestEngine::Outcome outcome = Engine().Run(request);
    tries_ = outcome.tries;
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
}

void HttpClient::Get(const std::string& address, ag::ByteSink& sink, const std::string& referer) {
    Run({address, referer, &sink}, 0);
}

void HttpClient::Fetch(const std::string& address, ag::ByteSink& sink, const std::string& referer,
                       std::string* lastAddress) {
    Run({address, referer, &sink, lastAddress}, 1);
}

void HttpClient::GetParallel(int width, const std::function<std::optional<ParallelRequest>()>& next,
                             const std::function<void(int, std::exception_ptr)>& done) {
    Engine().RunParallel(width, next, [&](int index, ag::RequestEngine::Outcome outcome) {
        done(index, std::move(outcome.failure));
    });
}

} // namespace albumgrab
