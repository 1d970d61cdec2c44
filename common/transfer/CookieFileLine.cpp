/*
 * Turns one tab-separated cookies file line into a Cookie, trimming it first, then splitting it
 * into views of the caller's text and refusing the whole line at the first check that fails.
 */
#include "common/transfer/CookieFileLine.h"

#include "common/transfer/CookieOrigin.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <strings.h>

namespace ag {

namespace {

bool IsTrue(std::string_view field) {
    return field.size() == 4 && ::strncasecmp(field.data(), "TRUE", 4) == 0;
}

} // namespace

std::optional<Cookie> ParseCookieFileLine(std::string_view line) {
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    constexpr std::string_view kHttpOnly = "#HttpOnly_";
    Cookie cookie;
    // The prefix has to be tested before the plain "#": it starts with one too and would otherwise
    // be dropped as a comment.
    if (line.starts_with(kHttpOnly)) {
        cookie.httpOnly = true;
        line.remove_prefix(kHttpOnly.size());
    } else if (line.starts_with('#')) {
        return std::nullopt;
    }
    std::array<std::string_view, 7> fields;
    std::size_t count = 0;
    for (;;) {
        const std::size_t tab = line.find('\t');
        // Tested before storing, so that an eighth field ends the parse instead of being written
        // past the array.
        if (count == fields.size())
            return std::nullopt;
        fields[count++] = line.substr(0, tab);
        if (tab == std::string_view::npos)
            break;
        line.remove_prefix(tab + 1);
    }
    // With six fields the last slot keeps its default empty view, which becomes the empty value.
    if (count < 6)
        return std::nullopt;
    if (std::any_of(fields.begin(), fields.end(), HoldsControlByte))
        return std::nullopt;
    std::string_view domain = fields[0];
    while (domain.starts_with('.'))
        domain.remove_prefix(1);
    cookie.domain = CanonicalHost(domain);
    cookie.hostOnly = !IsTrue(fields[1]);
    if (fields[2].starts_with('/'))
        cookie.path = std::string(fields[2]);
    cookie.secure = IsTrue(fields[3]);
    const std::string_view expiry = fields[4];
    const auto [end, error] =
        std::from_chars(expiry.data(), expiry.data() + expiry.size(), cookie.expiry);
    // Refuses an empty field, "12x" (the digits end early) and a number too large for 64 bits;
    // "-5" passes.
    if (error != std::errc() || end != expiry.data() + expiry.size())
        return std::nullopt;
    cookie.name = std::string(fields[5]);
    cookie.value = std::string(fields[6]);
    if (cookie.domain.empty() || cookie.name.empty())
        return std::nullopt;
    return cookie;
}

} // namespace ag
