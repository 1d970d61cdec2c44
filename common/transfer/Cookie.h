#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace ag {

/// One cookie as a cookies file line or an answer's Set-Cookie gives it. Name and value hold no
/// control byte, so that no cookie can start a header line of its own.
struct Cookie {
    /// The host, or the domain it is set for: canonical (CanonicalHost), no leading dot.
    std::string domain;
    /// True: sent to `domain` alone; false: to the hosts under it too.
    bool hostOnly = true;
    /// Sent to the paths that path-match it (PathMatches); always starts with "/".
    std::string path = "/";
    /// Sent over a secure channel only (CookieOrigin::secure).
    bool secure = false;
    /// Kept from scripts by browsers; sent all the same over HTTP.
    bool httpOnly = false;
    /// When it expires, in seconds since 1970 (UTC); 0 for a cookie of the run alone.
    std::int64_t expiry = 0;
    /// Not empty.
    std::string name;
    std::string value;
};

/// True when `text` holds a control byte (C0 or DEL), which no cookie's name or value may.
inline bool HoldsControlByte(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

} // namespace ag
