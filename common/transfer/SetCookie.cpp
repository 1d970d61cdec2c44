#include "common/transfer/SetCookie.h"

#include "common/transfer/PublicSuffixList.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <strings.h>

namespace ag {

namespace {

std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool Is(std::string_view name, std::string_view wanted) {
    return name.size() == wanted.size() &&
           ::strncasecmp(name.data(), wanted.data(), wanted.size()) == 0;
}

/// A Max-Age value as seconds ("-" allowed first); nothing for any other text.
std::optional<std::int64_t> SecondsOf(std::string_view text) {
    std::int64_t seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (text.empty() || end != text.data() + text.size())
        return std::nullopt;
    if (error == std::errc::result_out_of_range)
        return text.starts_with('-') ? std::numeric_limits<std::int64_t>::min()
                                     : std::numeric_limits<std::int64_t>::max();
    if (error != std::errc())
        return std::nullopt;
    return seconds;
}

} // namespace

std::optional<SetCookie> ParseSetCookie(std::string_view value, const CookieOrigin& origin,
                                        std::int64_t now, const PublicSuffixList& suffixes) {
    const std::size_t semicolon = value.find(';');
    const std::string_view pair = value.substr(0, semicolon);
    std::string_view attributes =
        semicolon == std::string_view::npos ? std::string_view() : value.substr(semicolon + 1);
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    SetCookie set;
    Cookie& cookie = set.cookie;
    cookie.name = std::string(TrimBlanks(pair.substr(0, equals)));
    cookie.value = std::string(TrimBlanks(pair.substr(equals + 1)));
    if (cookie.name.empty() || HoldsControlByte(cookie.name) || HoldsControlByte(cookie.value) ||
        cookie.name.size() + cookie.value.size() > kMaxSetCookieBytes)
        return std::nullopt;

    std::optional<std::int64_t> maxAge;
    std::optional<std::int64_t> expires;
    std::optional<std::string> domain;
    std::optional<std::string> path;
    while (!attributes.empty()) {
        const std::size_t next = attributes.find(';');
        const std::string_view attribute = attributes.substr(0, next);
        attributes =
            next == std::string_view::npos ? std::string_view() : attributes.substr(next + 1);
        const std::size_t is = attribute.find('=');
        const std::string_view name = TrimBlanks(attribute.substr(0, is));
        const std::string_view text = is == std::string_view::npos
                                          ? std::string_view()
                                          : TrimBlanks(attribute.substr(is + 1));
        if (Is(name, "Expires")) {
            const std::string date(text);
            if (const time_t when = curl_getdate(date.c_str(), nullptr); when != -1)
                expires = when;
        } else if (Is(name, "Max-Age")) {
            if (const auto seconds = SecondsOf(text))
                maxAge = seconds;
        } else if (Is(name, "Domain")) {
            std::string_view named = text;
            while (named.starts_with('.'))
                named.remove_prefix(1);
            if (!named.empty())
                domain = CanonicalHost(named);
        } else if (Is(name, "Path")) {
            path = text.starts_with('/') ? std::string(text) : DefaultCookiePath(origin.path);
        } else if (Is(name, "Secure")) {
            cookie.secure = true;
        } else if (Is(name, "HttpOnly")) {
            cookie.httpOnly = true;
        }
    }

    if (maxAge) {
        set.remove = *maxAge <= 0;
        cookie.expiry = *maxAge > std::numeric_limits<std::int64_t>::max() - now
                            ? std::numeric_limits<std::int64_t>::max()
                            : now + *maxAge;
    } else if (expires) {
        set.remove = *expires <= now;
        cookie.expiry = std::max<std::int64_t>(*expires, 1);
    }
    if (set.remove)
        cookie.expiry = 1;
    if (cookie.secure && !origin.secure)
        return std::nullopt;
    cookie.path = path.value_or(DefaultCookiePath(origin.path));
    if (HoldsControlByte(cookie.path))
        return std::nullopt;
    if (!domain || (*domain == origin.host && suffixes.IsPublicSuffix(*domain))) {
        cookie.domain = origin.host;
    } else if (suffixes.Accepts(origin.host, *domain)) {
        cookie.domain = *domain;
        cookie.hostOnly = false;
    } else {
        return std::nullopt;
    }
    return set;
}

} // namespace ag
