#pragma once

#include "common/transfer/Cookie.h"
#include "common/transfer/CookieOrigin.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace ag {

class PublicSuffixList;

/// What one Set-Cookie header of an answer asks the store to do.
struct SetCookie {
    Cookie cookie;
    /// True when the cookie expires at once (Max-Age of 0 or less, an Expires in the past): the
    /// stored cookie of the same name, domain and path goes, and none takes its place.
    bool remove = false;
};

/// The most bytes of name and value together that a site may set in one cookie (RFC 6265's
/// figure; libcurl's too).
inline constexpr std::size_t kMaxSetCookieBytes = 4096;

/// Reads `value`, the text of a Set-Cookie header (after "Set-Cookie:"), of the answer to a
/// request from `origin`, at `now` (seconds since 1970), by RFC 6265: "name=value" then
/// attributes after ";"s, each trimmed: Expires (an HTTP date, as libcurl reads one), Max-Age
/// (whole seconds; it wins over Expires), Domain (a leading dot dropped), Path (one that does
/// not start with "/" gives the default path), Secure, HttpOnly; the last of a name counts, the
/// rest are ignored. A cookie without Domain is the host's own (host-only). Nothing when the
/// header has no "=" in its first part, an empty name, a control byte in name, value or path, more
/// than kMaxSetCookieBytes of them, a Domain that the host may not set cookies for (not the host
/// or a domain above it, or a public suffix other than the host itself: `suffixes`), or Secure
/// from an origin that is not secure.
std::optional<SetCookie> ParseSetCookie(std::string_view value, const CookieOrigin& origin,
                                        std::int64_t now, const PublicSuffixList& suffixes);

} // namespace ag
