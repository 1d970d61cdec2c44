#include "albumgrab-legacy/BodyFileHttp.h"

#include "albumgrab-legacy/HttpAddress.h"
#include "common/core/AddressPassword.h"
#include "common/core/FileSink.h"
#include "common/core/JobTexts.h"
#include "common/transfer/EasyHandle.h"
#include "common/transfer/HeaderList.h"
#include "common/transfer/ProxyChoice.h"
#include "common/transfer/RetryRule.h"
#include "common/transfer/Transfer.h"
#include "common/transfer/TransferLoop.h"

#include <curl/curl.h>

#include <optional>

namespace legacy {

namespace {

static_assert(BodyFileHttp::kPumpSliceMs == ag::TransferLoop::kSlice.count(),
              "the window is pumped once a slice of the transfer loop");

/// "60 s", or "250 ms" for limits that are no whole number of seconds.
std::string Duration(std::chrono::milliseconds limit) {
    if (limit.count() % 1000 == 0)
        return std::to_string(limit.count() / 1000) + " s";
    return std::to_string(limit.count()) + " ms";
}

/// Passes a hop's body on, except the body of a redirect that is followed: that one is
/// dropped. The header of an answer is whole before its first body byte, so the transfer's
/// status and Location decide.
class HopSink : public ag::ByteSink {
public:
    explicit HopSink(ag::ByteSink& inner) : inner_(inner) {}
    void Watch(const ag::Transfer& transfer) { transfer_ = &transfer; }
    void Write(const char* data, std::size_t size) override {
        if (!IsRedirect(*transfer_))
            inner_.Write(data, size);
    }
    void Clear() override { inner_.Clear(); }

    static bool IsRedirect(const ag::Transfer& transfer) {
        return BodyFileHttp::IsFollowedRedirect(transfer.Status().code) &&
               !transfer.Location().empty();
    }

private:
    ag::ByteSink& inner_;
    const ag::Transfer* transfer_ = nullptr;
};

/// The host of an authority ("host", "host:port", "[v6]:port"), for the proxy choice.
std::string HostOf(const std::string& authority) {
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        return close == std::string::npos ? authority : authority.substr(0, close + 1);
    }
    return authority.substr(0, authority.rfind(':'));
}

} // namespace

struct BodyFileHttp::Impl {
    ag::TransferLoop loop;
    ag::TransferLimits limits;
    ag::ProxyChoice proxyChoice;
    /// Host of the previous request, for addresses that name none.
    std::string previousAuthority;
    /// The address of the last hop, as the request or its redirect named it.
    std::string lastAddress;
    bool busy = false;

    ag::RetryRule retryRule;
    std::function<bool()> stopWaiting;
    /// Tries of the last hop, and when its first try began.
    int tries = 0;
    std::chrono::steady_clock::time_point firstTry;

    /// Runs one hop, its body (unless it is a followed redirect) into `sink`, tried again
    /// after a transient failure as retryRule allows; returns its status, and in
    /// `redirectTarget` the absolute address of a followed redirect. Throws on every failure
    /// below HTTP.
    int RunHop(const HttpAddress& address, const std::string& original, ag::ByteSink& sink,
               std::string& redirectTarget);
    /// One try of a hop, retry number `retry` of it (1 for the first try): as RunHop, or
    /// nothing when the try failed transiently and the wait before the next one has passed.
    std::optional<int> TryHop(const HttpAddress& address, const std::string& original,
                              ag::ByteSink& sink, std::string& redirectTarget, int retry);
    /// Refuses a request started from the pump of a running one, before any file is touched.
    void EnsureIdle(const std::string& address) const {
        if (busy)
            throw EHttpRequestError("Request for " +
                                    ag::texts::Shortened(ag::WithoutPassword(address)) +
                                    " failed: another request is still running");
    }
    /// Follows the redirect chain from `address`, the final body into `sink`.
    int Run(const std::string& address, ag::ByteSink& sink, HttpAddress first);
};

int BodyFileHttp::Impl::RunHop(const HttpAddress& address, const std::string& original,
                               ag::ByteSink& sink, std::string& redirectTarget) {
    tries = 0;
    firstTry = std::chrono::steady_clock::now();
    for (int retry = 1;; ++retry) {
        ++tries;
        if (const auto status = TryHop(address, original, sink, redirectTarget, retry))
            return *status;
        sink.Clear();
    }
}

std::optional<int> BodyFileHttp::Impl::TryHop(const HttpAddress& address,
                                              const std::string& original, ag::ByteSink& sink,
                                              std::string& redirectTarget, int retry) {
    ag::EasyHandle easy;
    CURL* h = easy.get();
    ag::HeaderList headers;
    headers.Add("Host: " + address.authority);
    headers.Add("Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff");
    headers.Add("Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript");
    headers.Add("Content-type: application/x-www-form-urlencoded");
    // Through a proxy the library would add "Proxy-Connection: Keep-Alive"; the request keeps
    // its own lines only (sent directly, this adds nothing).
    headers.Add("Proxy-Connection:");

    const std::string proxy = proxyChoice.For("http", HostOf(address.authority));
    const bool absoluteForm = !proxy.empty() && ag::ProxyChoice::TakesAbsoluteForm(proxy);

    curl_easy_setopt(h, CURLOPT_URL, address.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    // The request line carries the path as the address gives it; the library would
    // percent-encode bytes above 127. The full URL stays the base of relative redirects.
    // Through an HTTP proxy it names the whole address, as the proxy needs.
    curl_easy_setopt(h, CURLOPT_REQUEST_TARGET,
                     absoluteForm ? address.url.c_str() : address.target.c_str());
    curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
    // The choice is made: an empty proxy keeps the library from reading the environment, and
    // an empty exception list from applying no_proxy a second time.
    curl_easy_setopt(h, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(h, CURLOPT_NOPROXY, "");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);

    previousAuthority = address.authority;
    HopSink hopSink(sink);
    ag::Transfer transfer(easy, hopSink, limits);
    hopSink.Watch(transfer);

    // A failure at the proxy names the proxy; no failure shows a password.
    const auto fail = [&](const std::string& what) {
        const bool atProxy = !proxy.empty() && ag::ProxyChoice::FailedAtProxy(transfer);
        return EHttpRequestError(ag::texts::WithTries(
            "Request for " + ag::texts::Shortened(ag::WithoutPassword(original)) +
                " failed: " + (atProxy ? ag::texts::ProxyFailure(proxy, what) : what),
            tries));
    };
    loop.Run(transfer);
    if (ag::RetryRule::IsTransient(transfer)) {
        if (const auto delay = retryRule.DelayBefore(retry, transfer.RetryAfter(),
                                                     std::chrono::steady_clock::now() - firstTry);
            delay && loop.Wait(*delay, stopWaiting))
            return std::nullopt;
    }
    switch (transfer.Ended()) {
    case ag::Transfer::End::ConnectTimedOut:
        throw fail("connection timed out");
    case ag::Transfer::End::Stalled:
        throw fail("no data received for " + Duration(limits.stall));
    case ag::Transfer::End::HeaderLate:
        throw fail("no complete header within " + Duration(limits.stall));
    case ag::Transfer::End::HeaderLineTooLong:
        throw fail(ag::texts::kHeaderLineTooLong);
    case ag::Transfer::End::Trickled:
        throw fail("less than " + std::to_string(ag::LowSpeedRule::kMinBytes) +
                   " bytes received in " + Duration(limits.lowSpeedWindow));
    case ag::Transfer::End::Failed: {
        std::string what = curl_easy_strerror(static_cast<CURLcode>(transfer.CurlCode()));
        if (!transfer.ErrorText().empty())
            what += " (" + ag::WithoutPasswords(transfer.ErrorText()) + ")";
        throw fail(what);
    }
    default:
        break;
    }
    // The proxy's own answer (407) is no answer of the site: no page, no photo.
    if (!proxy.empty() && ag::ProxyChoice::FailedAtProxy(transfer))
        throw fail(transfer.Status().text);

    if (HopSink::IsRedirect(transfer)) {
        char* next = nullptr;
        if (curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &next) != CURLE_OK || next == nullptr)
            throw fail("redirect to an unusable address");
        redirectTarget = next;
    }
    return transfer.Status().code;
}

int BodyFileHttp::Impl::Run(const std::string& address, ag::ByteSink& sink, HttpAddress first) {
    busy = true;
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{busy};

    HttpAddress hop = std::move(first);
    std::string hopAddress = address;
    for (int redirects = 0;; ++redirects) {
        lastAddress = hopAddress;
        std::string redirectTarget;
        const int status = RunHop(hop, hopAddress, sink, redirectTarget);
        if (redirectTarget.empty())
            return status;
        if (redirects == kMaxRedirects)
            throw EHttpRequestError(
                "Request for " + ag::texts::Shortened(ag::WithoutPassword(address)) +
                " failed: more than " + std::to_string(kMaxRedirects) + " redirects");
        hopAddress = redirectTarget;
        hop = ParseHttpAddress(hopAddress, previousAuthority);
    }
}

BodyFileHttp::BodyFileHttp(Pump pump) : impl_(std::make_unique<Impl>()) {
    impl_->loop.SetHook(std::move(pump));
}

BodyFileHttp::~BodyFileHttp() = default;

int BodyFileHttp::Get(const std::string& address) {
    impl_->EnsureIdle(address);
    HttpAddress first = ParseHttpAddress(address, impl_->previousAuthority);
    ag::FileSink file(Body);
    return impl_->Run(address, file, std::move(first));
}

int BodyFileHttp::Get(const std::string& address, ag::ByteSink& sink) {
    impl_->EnsureIdle(address);
    return impl_->Run(address, sink, ParseHttpAddress(address, impl_->previousAuthority));
}

void BodyFileHttp::SetProxy(std::optional<std::string> proxy) {
    impl_->proxyChoice = ag::ProxyChoice(std::move(proxy));
}

void BodyFileHttp::SetPump(Pump pump) {
    impl_->loop.SetHook(std::move(pump));
}

void BodyFileHttp::SetTimeLimits(std::chrono::milliseconds connect, std::chrono::milliseconds stall,
                                 std::chrono::milliseconds lowSpeedWindow) {
    impl_->limits = {connect, stall, lowSpeedWindow};
}

void BodyFileHttp::SetRetries(int retries, std::function<bool()> stopWaiting,
                              std::chrono::milliseconds total) {
    impl_->retryRule = ag::RetryRule(retries, total);
    impl_->stopWaiting = std::move(stopWaiting);
}

int BodyFileHttp::Tries() const {
    return impl_->tries;
}

const std::string& BodyFileHttp::LastAddress() const {
    return impl_->lastAddress;
}

bool BodyFileHttp::IsFollowedRedirect(int status) {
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
