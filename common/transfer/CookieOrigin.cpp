/*
 * Reads a request's host, path and security out of its address with libcurl, and holds the
 * comparisons that decide which cookies belong to it. Hosts are brought into one canonical form
 * first, because DomainMatches compares bytes and does no folding of its own. Paths are compared
 * as they are given.
 */
#include "common/transfer/CookieOrigin.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <strings.h>

namespace ag {

namespace {

/// One part of a parsed address; empty when it has none.
std::string PartOf(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr)
        return {};
    // Copied before the free, since libcurl hands over a buffer that the caller must release.
    std::string result = text;
    curl_free(text);
    return result;
}

} // namespace

std::optional<CookieOrigin> CookieOrigin::Of(const std::string& url) {
    CURLU* parsed = curl_url();
    if (parsed == nullptr)
        return std::nullopt;
    std::optional<CookieOrigin> origin;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(),
                     CURLU_DEFAULT_SCHEME | CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS |
                         CURLU_ALLOW_SPACE) == CURLUE_OK) {
        CookieOrigin found;
        found.host = CanonicalHost(PartOf(parsed, CURLUPART_HOST));
        found.path = PartOf(parsed, CURLUPART_PATH);
        if (found.path.empty() || found.path.front() != '/')
            found.path = "/" + found.path;
        const std::string scheme = PartOf(parsed, CURLUPART_SCHEME);
        found.secure = ::strcasecmp(scheme.c_str(), "https") == 0 || found.host == "localhost" ||
                       found.host == "127.0.0.1" || found.host == "::1";
        if (!found.host.empty())
            origin = std::move(found);
    }
    curl_url_cleanup(parsed);
    return origin;
}

std::string CanonicalHost(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (host.ends_with('.'))
        host.remove_suffix(1);
    std::string canonical(host);
    for (char& c : canonical)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return canonical;
}

bool IsIpAddress(const std::string& host) {
    unsigned char address[16];
    return ::inet_pton(AF_INET, host.c_str(), address) == 1 ||
           ::inet_pton(AF_INET6, host.c_str(), address) == 1;
}

bool DomainMatches(std::string_view host, std::string_view domain) {
    if (host == domain)
        return true;
    return !domain.empty() && host.size() > domain.size() && host.ends_with(domain) &&
           host[host.size() - domain.size() - 1] == '.' && !IsIpAddress(std::string(host));
}

bool PathMatches(std::string_view requestPath, std::string_view cookiePath) {
    if (!requestPath.starts_with(cookiePath))
        return false;
    // Equal lengths are tested first, as the index would then be past the end. "/docs" matches
    // "/docs/a" but not "/docsets", where index 5 is an "s".
    return requestPath.size() == cookiePath.size() || cookiePath.ends_with('/') ||
           requestPath[cookiePath.size()] == '/';
}

std::string DefaultCookiePath(std::string_view requestPath) {
    if (!requestPath.starts_with('/'))
        return "/";
    const std::size_t last = requestPath.rfind('/');
    // "/a/b" has its last slash at 2 and gives "/a"; "/a" has it at 0, where the cut would leave
    // an empty path.
    if (last == 0)
        return "/";
    return std::string(requestPath.substr(0, last));
}

} // namespace ag
