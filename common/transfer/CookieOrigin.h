#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ag {

/// Where a request goes, as cookies see it (RFC 6265): its host, its path and whether the
/// channel counts as secure.
struct CookieOrigin {
    /// The host in lower case, an IPv6 address without its brackets.
    std::string host;
    /// The path of the address, without its query; "/" when the address names none.
    std::string path = "/";
    /// True over https, and to the machine itself (localhost, 127.0.0.1, ::1) whatever the
    /// scheme, as browsers allow.
    bool secure = false;

    /// The origin of a request for `url` (a scheme-less address counts as http); nothing
    /// when libcurl cannot read it or it names no host.
    static std::optional<CookieOrigin> Of(const std::string& url);
};

/// `host` as cookies compare it: lower case, the brackets of an IPv6 address and one trailing
/// dot dropped.
std::string CanonicalHost(std::string_view host);

/// True for an IPv4 or IPv6 address (without brackets).
bool IsIpAddress(const std::string& host);

/// RFC 6265's domain-match: `host` is `domain`, or ends with "." + `domain` and is no IP
/// address. Both canonical (CanonicalHost).
bool DomainMatches(std::string_view host, std::string_view domain);

/// RFC 6265's path-match: the cookie path `cookiePath` is `requestPath`, or a start of it
/// that ends with "/" or is followed in it by "/".
bool PathMatches(std::string_view requestPath, std::string_view cookiePath);

/// RFC 6265's default-path of a cookie set in answer to a request for `requestPath`: the
/// path up to its last "/" (not included), or "/" when that leaves nothing.
std::string DefaultCookiePath(std::string_view requestPath);

} // namespace ag
