#include "albumgrab-legacy/BodyFileHttp.h"

#include "albumgrab-legacy/HttpAddress.h"
#include "albumgrab-legacy/ProxyChoice.h"
#include "common/core/FileSink.h"

#include <curl/curl.h>

#include <cctype>
#include <cstring>
#include <exception>
#include <mutex>

namespace legacy {

namespace {

using Clock = std::chrono::steady_clock;

/// The transfer library's own connect limit: far beyond ours, which is the one that counts
/// (ours leaves out the time spent in the pump; the library's cannot).
constexpr long kLibraryConnectLimitMs = 24L * 60 * 60 * 1000;

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

/// "60 s", or "250 ms" for limits that are no whole number of seconds.
std::string Duration(std::chrono::milliseconds limit) {
    if (limit.count() % 1000 == 0)
        return std::to_string(limit.count() / 1000) + " s";
    return std::to_string(limit.count()) + " ms";
}

bool StartsWithCaseless(const char* data, std::size_t size, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    if (size < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(data[i])) != prefix[i])
            return false;
    return true;
}

/// One hop of a request: the state that the library's callbacks share with the wait loop.
struct Transfer {
    ag::ByteSink* sink = nullptr;
    int status = 0;
    bool hasLocation = false;
    bool connected = false;
    Clock::time_point start;
    Clock::time_point lastByte;
    /// Started once connected; time in the pump is left out, as for the other limits.
    ag::LowSpeedRule pace;
    std::exception_ptr sinkError;
    /// Absolute address of a redirect's Location, once the hop has ended.
    std::string redirectTarget;

    bool IsRedirect() const { return BodyFileHttp::IsFollowedRedirect(status) && hasLocation; }
};

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    t.lastByte = Clock::now();
    t.pace.Moved(length, t.lastByte);
    if (StartsWithCaseless(data, length, "http/")) {
        // A new answer begins (after a 1xx one, say): its own status and headers count.
        t.hasLocation = false;
        t.status = 0;
        const char* space = static_cast<const char*>(std::memchr(data, ' ', length));
        if (space)
            for (const char* p = space + 1;
                 p < data + length && std::isdigit(static_cast<unsigned char>(*p)); ++p)
                t.status = t.status * 10 + (*p - '0');
    } else if (StartsWithCaseless(data, length, "location:")) {
        std::size_t i = std::strlen("location:");
        while (i < length && static_cast<unsigned char>(data[i]) <= ' ')
            ++i;
        t.hasLocation = i < length;
    }
    return length;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    t.lastByte = Clock::now();
    t.pace.Moved(length, t.lastByte);
    if (t.IsRedirect())
        return length; // the body of a redirect is dropped
    try {
        t.sink->Write(data, length);
    } catch (...) {
        t.sinkError = std::current_exception();
        return CURL_WRITEFUNC_ERROR;
    }
    return length;
}

int OnConnected(void* user, char*, char*, int, int) {
    auto& t = *static_cast<Transfer*>(user);
    t.connected = true;
    t.lastByte = Clock::now();
    t.pace.Start(t.lastByte);
    return CURL_PREREQFUNC_OK;
}

/// The host of an authority ("host", "host:port", "[v6]:port"), for the proxy choice.
std::string HostOf(const std::string& authority) {
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        return close == std::string::npos ? authority : authority.substr(0, close + 1);
    }
    return authority.substr(0, authority.rfind(':'));
}

/// An easy handle, attached to the multi handle for as long as it lives.
class AttachedEasy {
public:
    explicit AttachedEasy(CURLM* multi) : multi_(multi), easy_(curl_easy_init()) {
        if (!easy_)
            throw EHttpRequestError("Cannot start a request: out of memory");
    }
    ~AttachedEasy() {
        if (attached_)
            curl_multi_remove_handle(multi_, easy_);
        curl_easy_cleanup(easy_);
    }
    AttachedEasy(const AttachedEasy&) = delete;
    AttachedEasy& operator=(const AttachedEasy&) = delete;

    CURL* get() const { return easy_; }
    void Attach() {
        if (curl_multi_add_handle(multi_, easy_) != CURLM_OK)
            throw EHttpRequestError("Cannot start a request");
        attached_ = true;
    }

private:
    CURLM* multi_;
    CURL* easy_;
    bool attached_ = false;
};

class HeaderList {
public:
    ~HeaderList() { curl_slist_free_all(list_); }
    void Add(const std::string& line) {
        curl_slist* next = curl_slist_append(list_, line.c_str());
        if (!next)
            throw EHttpRequestError("Cannot start a request: out of memory");
        list_ = next;
    }
    curl_slist* get() const { return list_; }

private:
    curl_slist* list_ = nullptr;
};

} // namespace

struct BodyFileHttp::Impl {
    CURLM* multi = nullptr;
    Pump pump;
    std::chrono::milliseconds connectLimit{30'000};
    std::chrono::milliseconds stallLimit{60'000};
    std::chrono::milliseconds lowSpeedWindow = ag::LowSpeedRule::kWindow;
    ProxyChoice proxyChoice;
    /// Host of the previous request, for addresses that name none.
    std::string previousAuthority;
    bool busy = false;

    /// Runs one hop into `t`; returns its status. Throws on every failure below HTTP.
    int RunHop(const HttpAddress& address, const std::string& original, Transfer& t);
    /// Refuses a request started from the pump of a running one, before any file is touched.
    void EnsureIdle(const std::string& address) const {
        if (busy)
            throw EHttpRequestError("Request for " + address +
                                    " failed: another request is still running");
    }
    /// Follows the redirect chain from `address`, the final body into `sink`.
    int Run(const std::string& address, ag::ByteSink& sink, HttpAddress first);
};

int BodyFileHttp::Impl::RunHop(const HttpAddress& address, const std::string& original,
                               Transfer& t) {
    AttachedEasy easy(multi);
    CURL* h = easy.get();
    HeaderList headers;
    headers.Add("Host: " + address.authority);
    headers.Add("Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff");
    headers.Add("Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript");
    headers.Add("Content-type: application/x-www-form-urlencoded");
    // Through a proxy the library would add "Proxy-Connection: Keep-Alive"; the request keeps
    // its own lines only (sent directly, this adds nothing).
    headers.Add("Proxy-Connection:");

    const std::string proxy = proxyChoice.For(HostOf(address.authority));
    const bool absoluteForm = !proxy.empty() && ProxyChoice::TakesAbsoluteForm(proxy);

    char errorText[CURL_ERROR_SIZE] = {};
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
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, kLibraryConnectLimitMs);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, &OnConnected);
    curl_easy_setopt(h, CURLOPT_PREREQDATA, &t);

    previousAuthority = address.authority;
    t.start = t.lastByte = Clock::now();
    t.pace = ag::LowSpeedRule(lowSpeedWindow);
    easy.Attach();

    const auto fail = [&](const std::string& what) {
        return EHttpRequestError("Request for " + original + " failed: " + what);
    };

    int running = 1;
    for (;;) {
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            throw fail("transfer error");
        if (running == 0)
            break;
        const auto now = Clock::now();
        if (!t.connected && now - t.start > connectLimit)
            throw fail("connection timed out");
        if (t.connected && now - t.lastByte > stallLimit)
            throw fail("no data received for " + Duration(stallLimit));
        if (t.pace.Broken(now))
            throw fail("less than " + std::to_string(t.pace.MinBytes()) + " bytes received in " +
                       Duration(lowSpeedWindow));
        if (curl_multi_poll(multi, nullptr, 0, kPumpSliceMs, nullptr) != CURLM_OK)
            throw fail("transfer error");
        if (pump) {
            const auto before = Clock::now();
            pump();
            // Time in the pump (a modal box) is not time spent waiting for the server.
            const auto spent = Clock::now() - before;
            t.start += spent;
            t.lastByte += spent;
            t.pace.Pause(spent);
        }
    }

    CURLcode result = CURLE_OK;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued))
        if (message->msg == CURLMSG_DONE && message->easy_handle == h)
            result = message->data.result;
    if (t.sinkError)
        std::rethrow_exception(t.sinkError);
    if (result != CURLE_OK) {
        std::string what = curl_easy_strerror(result);
        if (errorText[0] != '\0')
            what += std::string(" (") + errorText + ")";
        throw fail(what);
    }

    if (t.IsRedirect()) {
        char* next = nullptr;
        if (curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &next) != CURLE_OK || next == nullptr)
            throw fail("redirect to an unusable address");
        t.redirectTarget = next;
    }
    return t.status;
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
        Transfer t;
        t.sink = &sink;
        const int status = RunHop(hop, hopAddress, t);
        if (!t.IsRedirect())
            return status;
        if (redirects == kMaxRedirects)
            throw EHttpRequestError("Request for " + address + " failed: more than " +
                                    std::to_string(kMaxRedirects) + " redirects");
        hopAddress = t.redirectTarget;
        hop = ParseHttpAddress(hopAddress, previousAuthority);
    }
}

BodyFileHttp::BodyFileHttp(Pump pump) : impl_(std::make_unique<Impl>()) {
    InitCurlOnce();
    impl_->multi = curl_multi_init();
    if (!impl_->multi)
        throw EHttpRequestError("Cannot start the HTTP component");
    impl_->pump = std::move(pump);
}

BodyFileHttp::~BodyFileHttp() {
    curl_multi_cleanup(impl_->multi);
}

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
    impl_->proxyChoice = ProxyChoice(std::move(proxy));
}

void BodyFileHttp::SetPump(Pump pump) {
    impl_->pump = std::move(pump);
}

void BodyFileHttp::SetTimeLimits(std::chrono::milliseconds connect, std::chrono::milliseconds stall,
                                 std::chrono::milliseconds lowSpeedWindow) {
    impl_->connectLimit = connect;
    impl_->stallLimit = stall;
    impl_->lowSpeedWindow = lowSpeedWindow;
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
