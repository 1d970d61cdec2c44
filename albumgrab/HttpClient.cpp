#include "albumgrab/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <exception>
#include <mutex>
#include <string_view>
#include <strings.h>

namespace albumgrab {

namespace {

using Clock = std::chrono::steady_clock;

/// The transfer runs in slices of at most this long; between two slices the client looks at
/// the abort check, the stall clock and the low-speed rule. libcurl's own low-speed limit
/// counts whole seconds and its progress callback may run only once a second while nothing
/// arrives, so the client drives the transfer itself through a multi handle to keep these
/// checks this fine.
constexpr std::chrono::milliseconds kSlice{50};

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (rc != CURLE_OK)
            throw EIdSocketError(static_cast<int>(rc), curl_easy_strerror(rc));
    });
}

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

/// A header value as it may go on the wire: CR and LF bytes would start a header line of
/// their own, so they are dropped.
std::string HeaderValue(std::string value) {
    value.erase(
        std::remove_if(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n'; }),
        value.end());
    return value;
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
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
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    curl_slist* headers = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};

    std::chrono::milliseconds connectLimit{30000};
    std::chrono::milliseconds stallLimit{60000};
    std::chrono::milliseconds lowSpeedWindow = ag::LowSpeedRule::kWindow;
    std::function<bool()> abortCheck;
    /// The last http or https address requested: the origin of a path-only address.
    std::string previousUrl;

    // State of the running request.
    ag::ByteSink* sink = nullptr;
    std::exception_ptr sinkFailure;
    std::string statusLine;
    std::string locationHeader;
    bool headerDone = false;
    bool connected = false;
    Clock::time_point lastActivity;
    ag::LowSpeedRule pace;

    std::string Resolve(const std::string& address) const;
    void BuildHeaders(const RequestSettings& request);
    std::string ResolveLocation() const;

    static size_t OnBody(char* data, size_t size, size_t count, void* user);
    static size_t OnHeader(char* data, size_t size, size_t count, void* user);
    static int OnConnected(void* user, char*, char*, int, int);
};

size_t HttpClient::Impl::OnBody(char* data, size_t size, size_t count, void* user) {
    auto& self = *static_cast<Impl*>(user);
    const size_t total = size * count;
    self.lastActivity = Clock::now();
    self.pace.Moved(total, self.lastActivity);
    if (self.sinkFailure)
        return 0;
    try {
        self.sink->Write(data, total);
    } catch (...) {
        // Returning short makes libcurl end the transfer; Get rethrows the sink's own failure.
        self.sinkFailure = std::current_exception();
        return 0;
    }
    return total;
}

size_t HttpClient::Impl::OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& self = *static_cast<Impl*>(user);
    const size_t total = size * count;
    self.lastActivity = Clock::now();
    self.pace.Moved(total, self.lastActivity);
    const std::string_view line(data, total);
    if (line.size() >= 5 && line.substr(0, 5) == "HTTP/") {
        // A new answer begins (the final one follows any 1xx): only its headers count.
        self.statusLine = std::string(Trim(line));
        self.locationHeader.clear();
        self.headerDone = false;
    } else if (Trim(line).empty()) {
        self.headerDone = true;
    } else if (!self.headerDone && line.size() > 9 && ::strncasecmp(data, "Location:", 9) == 0) {
        self.locationHeader = std::string(Trim(line.substr(9)));
    }
    return total;
}

int HttpClient::Impl::OnConnected(void* user, char*, char*, int, int) {
    auto& self = *static_cast<Impl*>(user);
    // The stall clock runs from the moment the connection is up; before that the connect
    // limit applies.
    self.connected = true;
    self.lastActivity = Clock::now();
    self.pace.Start(self.lastActivity);
    return CURL_PREREQFUNC_OK;
}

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

void HttpClient::Impl::BuildHeaders(const RequestSettings& request) {
    curl_slist_free_all(headers);
    headers = nullptr;
    const auto add = [this](const std::string& line) {
        if (curl_slist* grown = curl_slist_append(headers, line.c_str()))
            headers = grown;
        else
            throw std::bad_alloc();
    };
    // A name with nothing after its colon removes libcurl's own line of that name ("Accept:
    // */*"); our lines follow Host in the order given here.
    const std::string accept = HeaderValue(request.Accept);
    add(accept.empty() ? "Accept:" : "Accept: " + accept);
    const std::string referer = HeaderValue(request.Referer);
    if (!referer.empty())
        add("Referer: " + referer);
    const std::string userAgent = HeaderValue(request.UserAgent);
    add(userAgent.empty() ? "User-Agent:" : "User-Agent: " + userAgent);
    // Through a proxy libcurl would add "Proxy-Connection: Keep-Alive", a line that no HTTP
    // version defines (HTTP/1.1 keeps the connection anyway); sent directly it adds nothing.
    add("Proxy-Connection:");
}

std::string HttpClient::Impl::ResolveLocation() const {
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

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    InitCurlOnce();
    Impl& d = *impl_;
    d.easy = curl_easy_init();
    d.multi = curl_multi_init();
    if (d.easy == nullptr || d.multi == nullptr) {
        curl_easy_cleanup(d.easy);
        curl_multi_cleanup(d.multi);
        throw EIdSocketError(static_cast<int>(CURLE_FAILED_INIT),
                             curl_easy_strerror(CURLE_FAILED_INIT));
    }
    CURL* easy = d.easy;
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, d.errorText);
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
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &d);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &d);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Impl::OnConnected);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, &d);
}

HttpClient::~HttpClient() {
    curl_easy_cleanup(impl_->easy);
    curl_multi_cleanup(impl_->multi);
    curl_slist_free_all(impl_->headers);
}

void HttpClient::SetTimeLimits(std::chrono::milliseconds connect, std::chrono::milliseconds stall,
                               std::chrono::milliseconds lowSpeedWindow) {
    impl_->connectLimit = connect;
    impl_->stallLimit = stall;
    impl_->lowSpeedWindow = lowSpeedWindow;
}

void HttpClient::SetAbortCheck(std::function<bool()> check) {
    impl_->abortCheck = std::move(check);
}

void HttpClient::SetProxy(std::optional<std::string> proxy) {
    // No proxy option at all (null) is libcurl's default: the environment decides.
    curl_easy_setopt(impl_->easy, CURLOPT_PROXY, proxy ? proxy->c_str() : nullptr);
}

void HttpClient::Get(const std::string& address, ag::ByteSink& sink) {
    Impl& d = *impl_;
    location_.clear();
    const std::string url = d.Resolve(address);
    if (IsHttpUrl(url))
        d.previousUrl = url;

    d.sink = &sink;
    d.sinkFailure = nullptr;
    d.statusLine.clear();
    d.locationHeader.clear();
    d.headerDone = false;
    d.connected = false;
    d.pace = ag::LowSpeedRule(d.lowSpeedWindow);
    d.errorText[0] = '\0';
    d.BuildHeaders(Request);
    curl_easy_setopt(d.easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(d.easy, CURLOPT_HTTPHEADER, d.headers);
    curl_easy_setopt(d.easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(d.connectLimit.count()));

    const CURLMcode added = curl_multi_add_handle(d.multi, d.easy);
    if (added != CURLM_OK)
        throw EIdSocketError(static_cast<int>(added), curl_multi_strerror(added));
    // Taking the handle out of the multi handle ends the transfer; a transfer cut short so
    // also drops its connection.
    struct Detach {
        Impl& d;
        ~Detach() { curl_multi_remove_handle(d.multi, d.easy); }
    } detach{d};

    d.lastActivity = Clock::now();
    bool aborted = false;
    bool stalled = false;
    bool trickled = false;
    CURLcode result = CURLE_OK;
    for (;;) {
        if (d.abortCheck && d.abortCheck()) {
            aborted = true;
            break;
        }
        int running = 0;
        const CURLMcode performed = curl_multi_perform(d.multi, &running);
        if (performed != CURLM_OK)
            throw EIdSocketError(static_cast<int>(performed), curl_multi_strerror(performed));
        if (running == 0) {
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(d.multi, &left))
                if (message->msg == CURLMSG_DONE && message->easy_handle == d.easy)
                    result = message->data.result;
            break;
        }
        if (d.connected && Clock::now() - d.lastActivity >= d.stallLimit) {
            stalled = true;
            break;
        }
        if (d.pace.Broken(Clock::now())) {
            trickled = true;
            break;
        }
        auto wait = kSlice;
        if (d.connected) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                d.stallLimit - (Clock::now() - d.lastActivity));
            wait = std::clamp(left, std::chrono::milliseconds(1), kSlice);
        }
        curl_multi_poll(d.multi, nullptr, 0, static_cast<int>(wait.count()), nullptr);
    }

    long connects = 0;
    if (curl_easy_getinfo(d.easy, CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK)
        connectionsOpened_ += connects;

    if (d.sinkFailure)
        std::rethrow_exception(d.sinkFailure);
    if (aborted)
        throw ag::EInterrupted();
    if (stalled)
        throw EIdSocketError(static_cast<int>(CURLE_OPERATION_TIMEDOUT),
                             "Operation timed out: no data received for " +
                                 std::to_string(d.stallLimit.count()) + " milliseconds");
    if (trickled)
        throw EIdSocketError(static_cast<int>(CURLE_OPERATION_TIMEDOUT),
                             "Operation timed out: less than " + std::to_string(d.pace.MinBytes()) +
                                 " bytes received in " + std::to_string(d.pace.Window().count()) +
                                 " milliseconds");
    if (result != CURLE_OK) {
        // libcurl keeps the system's error number from one transfer to the next; it belongs
        // to this one only when this one failed in the socket layer.
        long osErrno = 0;
        if (result == CURLE_COULDNT_CONNECT || result == CURLE_SEND_ERROR ||
            result == CURLE_RECV_ERROR)
            curl_easy_getinfo(d.easy, CURLINFO_OS_ERRNO, &osErrno);
        const std::string text = d.errorText[0] != '\0' ? d.errorText : curl_easy_strerror(result);
        throw EIdSocketError(osErrno != 0 ? static_cast<int>(osErrno) : static_cast<int>(result),
                             text);
    }

    long code = 0;
    curl_easy_getinfo(d.easy, CURLINFO_RESPONSE_CODE, &code);
    location_ = d.ResolveLocation();
    if (code >= 200 && code < 300 && location_.empty())
        return;
    // The status line without its first word: the code and the reason as the server sent them.
    std::string message = std::to_string(code);
    const auto space = d.statusLine.find(' ');
    if (space != std::string::npos) {
        const auto rest = d.statusLine.find_first_not_of(' ', space);
        if (rest != std::string::npos)
            message = d.statusLine.substr(rest);
    }
    throw EIdProtocolReplyError(static_cast<int>(code), message);
}

} // namespace albumgrab
