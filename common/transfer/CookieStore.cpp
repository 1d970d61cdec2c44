#include "common/transfer/CookieStore.h"

#include <curl/curl.h>

#include <algorithm>
#include <new>
#include <string_view>
#include <strings.h>

namespace ag {

CookieStore::CookieStore(const std::string& netscapeText) : share_(curl_share_init()) {
    if (share_ == nullptr)
        throw std::bad_alloc();
    // Handles run on one thread only: the share needs no locks.
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    std::string_view rest = netscapeText;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        // A cookie's line has its fields apart by tabs. Without one, a line would not be read
        // as a cookie at all: libcurl takes "ALL", "SESS", "FLUSH" and "RELOAD" as commands.
        if (line.find('\t') == std::string_view::npos)
            continue;
        if (line.starts_with('#') && !line.starts_with("#HttpOnly_"))
            continue;
        // A line that starts with "Set-Cookie:" would be read as an answer's header line.
        if (line.size() >= 11 && ::strncasecmp(line.data(), "Set-Cookie:", 11) == 0)
            continue;
        lines_.emplace_back(line);
    }
}

CookieStore::~CookieStore() {
    curl_share_cleanup(share_);
}

void CookieStore::Use(CURL* easy) {
    if (std::find(users_.begin(), users_.end(), easy) != users_.end())
        return;
    users_.push_back(easy);
    curl_easy_setopt(easy, CURLOPT_SHARE, share_);
    // The empty name turns the cookie engine on without reading any file.
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    if (loaded_)
        return;
    loaded_ = true;
    // Given through the handle, the lines go into the shared store.
    for (const std::string& line : lines_)
        curl_easy_setopt(easy, CURLOPT_COOKIELIST, line.c_str());
}

} // namespace ag
