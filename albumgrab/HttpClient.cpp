#include "albumgrab/HttpClient.h"

#include "common/core/AddressPassword.h"
#include "common/core/JobTexts.h"
#include "common/transfer/EasyHandle.h"
#include "common/transfer/HeaderList.h"
#include "common/transfer/ProxyChoice.h"
#include "common/transfer/RetryRule.h"
#include "common/transfer/Transfer.h"
#include "common/transfer/TransferLoop.h"

#include <curl/curl.h>

#include <algorithm>
#include <string_view>
#include <strings.h>
#include <sys/eventfd.h>
#include <unistd.h>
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

/// Frees a CURLU handle and the strings libcurl hands out.
struct UrlHandle {
    CURLU* url = curl_url();
    ~UrlHandle() { curl_url_cleanup(url); }
    std::string Get(CURLUPart part) const {
        char* text = nullptr;
        if (url == nullptr || curl_url_get(url, part, &text, 0) != CURLUE_OK)
            return {};
        std::string result = text;
        curl_free(text);
        return result;
    }
};

} // namespace

struct HttpClient::Impl {
    ag::TransferLoop loop;
    /// Kept for the client's life; its connections stay with the loop.
    ag::EasyHandle easy;
    ag::HeaderList headers;
    ag::TransferLimits limits;
    std::function<bool()> abortCheck;
    std::function<void()> pump;
    ag::RetryRule retry;
    std::function<bool()> stopWaiting;
    /// The last http or https address requested: the origin of a path-only address.
    std::string previousUrl;
    /// Location header of the last answer, as sent.
    std::string locationHeader;
    /// Which proxy each request goes through.
    ag::ProxyChoice proxyChoice;
    /// The proxy of the request that Get runs; empty for none.
    std::string proxy;
    /// The certificates an https server's must chain to; empty for the system's.
    std::string trustedCertificates;

    /// One place of GetParallel: its own handle and request lines, and the request it runs.
    struct Slot {
        ag::EasyHandle easy;
        ag::HeaderList headers;
        std::unique_ptr<ag::Transfer> transfer;
        ParallelRequest request;
        /// The address its request went to, resolved, and the proxy it goes through (empty
        /// for none).
        std::string url;
        std::string proxy;
        int index = -1;
        int tries = 0;
        /// When the first try of the request began: no try starts past the retries' total.
        std::chrono::steady_clock::time_point firstTry;
        bool followedLocation = false;
        /// A retry waits until then before it starts.
        std::chrono::steady_clock::time_point notBefore;
        /// While a retry waits: the failure of the last try, which stands if the wait is ended.
        std::exception_ptr failure;
        bool busy = false;
    };
    std::vector<std::unique_ptr<Slot>> slots;

    std::string Resolve(const std::string& address) const;
    void BuildHeaders(const RequestSettings& request) { FillHeaders(headers, request); }
    static void FillHeaders(ag::HeaderList& list, const RequestSettings& request);
    /// The options every request of the client has, set on `easy`.
    static void SetUp(CURL* easy);
    /// Sets on `easy` the proxy that a request for `url` goes through, and gives it (empty for
    /// none); and the trusted certificates, when set.
    std::string ApplyProxy(CURL* easy, const std::string& url) const;
    /// The Location header `header` of the answer that `easy` got, resolved.
    static std::string ResolveLocation(CURL* easy, const std::string& header);
    std::string ResolveLocation() const { return ResolveLocation(easy.get(), locationHeader); }
    /// Starts the slot's request at `address` (a try, or the retry at a Location).
    void StartSlot(Slot& slot, const std::string& address, const RequestSettings& request);
};

std::string HttpClient::Impl::Resolve(const std::string& address) const {
    if (HasScheme(address) || previousUrl.empty())
        return address;
    UrlHandle previous;
    if (previous.url == nullptr ||
        curl_url_set(previous.url, CURLUPART_URL, previousUrl.c_str(), 0) != CURLUE_OK)
        return address;
    const std::string scheme = previous.Get(CURLUPART_SCHEME);
    if (address.rfind("//", 0) == 0)
        return scheme + ":" + address;
    std::string origin = scheme + "://" + previous.Get(CURLUPART_HOST);
    const std::string port = previous.Get(CURLUPART_PORT);
    if (!port.empty())
        origin += ":" + port;
    return origin + (address.rfind('/', 0) == 0 ? "" : "/") + address;
}

void HttpClient::Impl::FillHeaders(ag::HeaderList& headers, const RequestSettings& request) {
    headers.Clear();
    // A name with nothing after its colon removes libcurl's own line of that name ("Accept:
    // */*"); our lines follow Host in the order given here.
    const std::string accept = HeaderValue(request.Accept);
    headers.Add(accept.empty() ? "Accept:" : "Accept: " + accept);
    const std::string referer = HeaderValue(request.Referer);
    if (!referer.empty())
        headers.Add("Referer: " + referer);
    const std::string userAgent = HeaderValue(request.UserAgent);
    headers.Add(userAgent.empty() ? "User-Agent:" : "User-Agent: " + userAgent);
    // Through a proxy libcurl would add "Proxy-Connection: Keep-Alive", a line that no HTTP
    // version defines (HTTP/1.1 keeps the connection anyway); sent directly it adds nothing.
    headers.Add("Proxy-Connection:");
}

std::string HttpClient::Impl::ResolveLocation(CURL* easy, const std::string& locationHeader) {
    if (locationHeader.empty())
        return {};
    // libcurl resolves the Location of a 3xx answer itself; for any other status it keeps
    // none, so the header is resolved against the address that was requested.
    char* redirect = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK &&
        redirect != nullptr && *redirect != '\0')
        return redirect;
    char* effective = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
    UrlHandle url;
    if (effective != nullptr && url.url != nullptr &&
        curl_url_set(url.url, CURLUPART_URL, effective, 0) == CURLUE_OK &&
        curl_url_set(url.url, CURLUPART_URL, locationHeader.c_str(), CURLU_NON_SUPPORT_SCHEME) ==
            CURLUE_OK) {
        std::string resolved = url.Get(CURLUPART_URL);
        if (!resolved.empty())
            return resolved;
    }
    return locationHeader;
}

std::string HttpClient::Impl::ApplyProxy(CURL* easy, const std::string& url) const {
    // The choice is made here, as libcurl would make it from the environment, so that a
    // failure at the proxy can name it; an empty proxy keeps libcurl from reading the
    // environment, and an empty exception list from applying no_proxy a second time. An
    // address without scheme is http (CURLOPT_DEFAULT_PROTOCOL); one that libcurl cannot read
    // goes nowhere, proxy or not.
    const std::string absolute = HasScheme(url) ? url : "http://" + url;
    UrlHandle parsed;
    std::string proxy;
    if (parsed.url != nullptr &&
        curl_url_set(parsed.url, CURLUPART_URL, absolute.c_str(), 0) == CURLUE_OK)
        proxy = proxyChoice.For(parsed.Get(CURLUPART_SCHEME), parsed.Get(CURLUPART_HOST));
    curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
    if (!trustedCertificates.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, trustedCertificates.c_str());
    return proxy;
}

void HttpClient::Impl::SetUp(CURL* easy) {
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // An address without scheme is http, whatever its host name looks like.
    curl_easy_setopt(easy, CURLOPT_DEFAULT_PROTOCOL, "http");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    // The path goes out as the address gives it.
    curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
    // Photos run to megabytes: a larger buffer takes them in far fewer reads than the default.
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024L);
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    impl_->SetUp(impl_->easy.get());
    impl_->loop.SetHook([this] {
        if (impl_->pump)
            impl_->pump();
        if (impl_->abortCheck && impl_->abortCheck())
            throw ag::EInterrupted();
    });
}

HttpClient::~HttpClient() = default;

void HttpClient::SetTimeLimits(std::chrono::milliseconds connect, std::chrono::milliseconds stall,
                               std::chrono::milliseconds lowSpeedWindow) {
    impl_->limits = {connect, stall, lowSpeedWindow};
}

void HttpClient::SetAbortCheck(std::function<bool()> check) {
    impl_->abortCheck = std::move(check);
}

void HttpClient::SetPump(std::function<void()> pump) {
    impl_->pump = std::move(pump);
}

void HttpClient::SetProxy(std::optional<std::string> proxy) {
    impl_->proxyChoice = ag::ProxyChoice(std::move(proxy));
}

void HttpClient::Get(const std::string& address, ag::ByteSink& sink) {
    Impl& d = *impl_;
    location_.clear();
    d.locationHeader.clear();
    tries_ = 0;
    const std::string url = d.Resolve(address);
    if (IsHttpUrl(url))
        d.previousUrl = url;

    d.BuildHeaders(Request);
    d.proxy = d.ApplyProxy(d.easy.get(), url);
    curl_easy_setopt(d.easy.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(d.easy.get(), CURLOPT_HTTPHEADER, d.headers.get());

    const auto firstTry = std::chrono::steady_clock::now();
    for (int retry = 1;; ++retry) {
        ++tries_;
        ag::Transfer transfer(d.easy, sink, d.limits);
        try {
            d.loop.Run(transfer);
        } catch (...) {
            // The sink's failure or the abort check's.
            connectionsOpened_ += transfer.ConnectionsOpened();
            throw;
        }
        connectionsOpened_ += transfer.ConnectionsOpened();
        location_.clear();
        if (transfer.Ended() == ag::Transfer::End::Done) {
            d.locationHeader = transfer.Location();
            location_ = d.ResolveLocation();
            const int code = transfer.Status().code;
            if (code >= 200 && code < 300 && location_.empty())
                return;
        }
        // An answer with a Location is for the caller's retry at that Location, which comes
        // first; it is not tried again here.
        if (ag::RetryRule::IsTransient(transfer) && location_.empty()) {
            if (const auto delay = d.retry.DelayBefore(retry, transfer.RetryAfter(),
                                                       std::chrono::steady_clock::now() - firstTry);
                delay && d.loop.Wait(*delay, d.stopWaiting)) {
                sink.Clear();
                continue;
            }
        }
        ThrowFailure(transfer);
    }
}

void HttpClient::GetLocation(ag::ByteSink& sink) {
    // Copied: the request clears the client's Location when it starts.
    const std::string location = location_;
    if (LeavesHttps(impl_->previousUrl, location))
        throw ERedirectRefused();
    Get(location, sink);
}

void HttpClient::SetTrustedCertificates(std::string pemFile) {
    impl_->trustedCertificates = std::move(pemFile);
}

void HttpClient::ThrowFailure(const ag::Transfer& transfer) const {
    std::rethrow_exception(FailureOf(transfer, tries_, impl_->proxy));
}

std::exception_ptr HttpClient::FailureOf(const ag::Transfer& transfer, int tries,
                                         const std::string& proxy) const {
    try {
        ThrowFailureOf(transfer, tries, proxy);
    } catch (...) {
        return std::current_exception();
    }
}

void HttpClient::ThrowFailureOf(const ag::Transfer& transfer, int tries,
                                const std::string& proxy) const {
    const Impl& d = *impl_;
    // A failure at the proxy names the proxy.
    const bool atProxy = !proxy.empty() && ag::ProxyChoice::FailedAtProxy(transfer);
    const auto reason = [&](const std::string& text) {
        return ag::texts::WithTries(atProxy ? ag::texts::ProxyFailure(proxy, text) : text, tries);
    };
    const auto timedOut = [&](const std::string& text) {
        return EIdSocketError(static_cast<int>(CURLE_OPERATION_TIMEDOUT),
                              "Operation timed out: " + reason(text));
    };
    switch (transfer.Ended()) {
    case ag::Transfer::End::ConnectTimedOut:
        throw timedOut("no connection within " + std::to_string(d.limits.connect.count()) +
                       " milliseconds");
    case ag::Transfer::End::Stalled:
        throw timedOut("no data received for " + std::to_string(d.limits.stall.count()) +
                       " milliseconds");
    case ag::Transfer::End::HeaderLate:
        throw timedOut("no complete header within " + std::to_string(d.limits.stall.count()) +
                       " milliseconds");
    case ag::Transfer::End::HeaderLineTooLong:
        throw EIdSocketError(static_cast<int>(CURLE_RECV_ERROR),
                             reason(ag::texts::kHeaderLineTooLong));
    case ag::Transfer::End::Trickled:
        throw timedOut("less than " + std::to_string(ag::LowSpeedRule::kMinBytes) +
                       " bytes received in " + std::to_string(d.limits.lowSpeedWindow.count()) +
                       " milliseconds");
    case ag::Transfer::End::Failed: {
        const long osErrno = transfer.OsErrno();
        // libcurl's words may name the proxy's address, password and all.
        const std::string text =
            !transfer.ErrorText().empty()
                ? ag::WithoutPasswords(transfer.ErrorText())
                : curl_easy_strerror(static_cast<CURLcode>(transfer.CurlCode()));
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

void HttpClient::Impl::StartSlot(Slot& slot, const std::string& address,
                                 const RequestSettings& request) {
    FillHeaders(slot.headers, request);
    slot.url = Resolve(address);
    slot.proxy = ApplyProxy(slot.easy.get(), slot.url);
    curl_easy_setopt(slot.easy.get(), CURLOPT_URL, slot.url.c_str());
    curl_easy_setopt(slot.easy.get(), CURLOPT_HTTPHEADER, slot.headers.get());
    slot.transfer = std::make_unique<ag::Transfer>(slot.easy, *slot.request.sink, limits);
    if (++slot.tries == 1)
        slot.firstTry = std::chrono::steady_clock::now();
    loop.Start(*slot.transfer);
}

void HttpClient::GetParallel(int width, const std::function<std::optional<ParallelRequest>()>& next,
                             const std::function<void(int, std::exception_ptr)>& done) {
    using Clock = std::chrono::steady_clock;
    Impl& d = *impl_;
    width = std::clamp(width, 1, kMaxParallel);
    while (static_cast<int>(d.slots.size()) < width) {
        d.slots.push_back(std::make_unique<Impl::Slot>());
        d.SetUp(d.slots.back()->easy.get());
    }
    // A failure of the hook (the abort check, the pump) or of `next` or `done` abandons every
    // request in flight; the slots forget them too.
    struct Reset {
        Impl& d;
        ~Reset() {
            d.loop.AbandonAll();
            for (const auto& slot : d.slots) {
                slot->busy = false;
                slot->transfer.reset();
            }
        }
    } reset{d};

    // Every end of a request is told through here: its last address first.
    const auto report = [&done](Impl::Slot& slot, std::exception_ptr failure) {
        slot.busy = false;
        if (slot.request.lastAddress != nullptr)
            *slot.request.lastAddress = slot.request.address;
        done(slot.index, std::move(failure));
    };

    int started = 0;
    bool more = true;
    for (;;) {
        const bool busy = std::any_of(d.slots.begin(), d.slots.begin() + width,
                                      [](const auto& slot) { return slot->busy; });
        // Requests started in this round: their connections are opened only once the loop
        // runs, so their descriptors are not taken yet.
        int starting = 0;
        for (int i = 0; more && i < width; ++i) {
            Impl::Slot& slot = *d.slots[static_cast<std::size_t>(i)];
            if (slot.busy)
                continue;
            // Beside other requests, a request waits for an end until it can have the file
            // descriptors it needs: started without them, it would fail for want of them (its
            // file not made, its connection refused). Alone, it starts all the same and fails
            // with its own reason, as one after another.
            if ((busy || starting > 0) && !DescriptorsFree(kDescriptorsPerRequest * (starting + 1)))
                break;
            std::optional<ParallelRequest> request = next();
            if (!request) {
                more = false;
                break;
            }
            slot.busy = true;
            ++starting;
            slot.request = std::move(*request);
            slot.index = started++;
            slot.tries = 0;
            slot.followedLocation = false;
            RequestSettings settings = Request;
            settings.Referer = slot.request.referer;
            d.StartSlot(slot, slot.request.address, settings);
        }

        // Retries whose wait has passed start again, and a wait that `stopWaiting` ends leaves
        // the failure of its last try standing; the nearest of the other waits bounds the wait
        // for an end.
        std::optional<Clock::time_point> until;
        bool inFlight = false;
        for (int i = 0; i < width; ++i) {
            Impl::Slot& slot = *d.slots[static_cast<std::size_t>(i)];
            if (!slot.busy)
                continue;
            if (slot.transfer) {
                inFlight = true;
                continue;
            }
            if (d.stopWaiting && d.stopWaiting()) {
                report(slot, std::exchange(slot.failure, nullptr));
                continue;
            }
            inFlight = true;
            if (Clock::now() >= slot.notBefore) {
                slot.failure = nullptr;
                slot.request.sink->Clear();
                RequestSettings settings = Request;
                settings.Referer = slot.request.referer;
                d.StartSlot(slot, slot.request.address, settings);
            } else if (!until || slot.notBefore < *until) {
                until = slot.notBefore;
            }
        }
        if (!inFlight) {
            if (!more)
                return;
            continue; // a wait was ended and its place is free
        }
        // A wait is looked at every slice, so that `stopWaiting` ends it at once.
        if (until && d.stopWaiting)
            until = std::min(*until, Clock::now() + ag::TransferLoop::kSlice);

        for (ag::Transfer* ended : d.loop.Next(until)) {
            const auto found = std::find_if(d.slots.begin(), d.slots.end(), [&](const auto& s) {
                return s->transfer.get() == ended;
            });
            if (found == d.slots.end())
                continue;
            Impl::Slot& slot = **found;
            ag::Transfer& transfer = *slot.transfer;
            connectionsOpened_ += transfer.ConnectionsOpened();
            std::exception_ptr failure;
            std::string location;
            if (transfer.Ended() == ag::Transfer::End::SinkFailed) {
                try {
                    transfer.RethrowSinkFailure();
                } catch (...) {
                    failure = std::current_exception();
                }
            } else {
                if (transfer.Ended() == ag::Transfer::End::Done) {
                    location = Impl::ResolveLocation(slot.easy.get(), transfer.Location());
                    const int code = transfer.Status().code;
                    if (code >= 200 && code < 300 && location.empty()) {
                        slot.transfer.reset();
                        report(slot, nullptr);
                        continue;
                    }
                }
                // As FetchInto: one retry at the Location of a failed answer, which comes
                // before any retry of a transient failure.
                if (!location.empty() && !slot.followedLocation) {
                    slot.followedLocation = true;
                    slot.request.address = location;
                    if (LeavesHttps(slot.url, location)) {
                        slot.transfer.reset();
                        report(slot, std::make_exception_ptr(ERedirectRefused()));
                        continue;
                    }
                    slot.request.sink->Clear();
                    slot.tries = 0;
                    RequestSettings settings = Request;
                    settings.Referer = slot.request.referer;
                    slot.transfer.reset();
                    d.StartSlot(slot, location, settings);
                    continue;
                }
                if (ag::RetryRule::IsTransient(transfer) && location.empty()) {
                    if (const auto delay = d.retry.DelayBefore(slot.tries, transfer.RetryAfter(),
                                                               Clock::now() - slot.firstTry);
                        delay && !(d.stopWaiting && d.stopWaiting())) {
                        slot.notBefore = Clock::now() + *delay;
                        slot.failure = FailureOf(transfer, slot.tries, slot.proxy);
                        slot.transfer.reset();
                        continue;
                    }
                }
                failure = FailureOf(transfer, slot.tries, slot.proxy);
            }
            slot.transfer.reset();
            report(slot, failure);
        }
    }
}

void HttpClient::SetRetries(int retries, std::function<bool()> stopWaiting,
                            std::chrono::milliseconds total) {
    impl_->retry = ag::RetryRule(retries, total);
    impl_->stopWaiting = std::move(stopWaiting);
}

} // namespace albumgrab
