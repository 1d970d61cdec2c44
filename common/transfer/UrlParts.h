#pragma once

#include <optional>
#include <string>

namespace ag {

/// The scheme, host and port of an absolute address as libcurl reads it; a part it does not
/// name is empty (the port when the address names none).
struct UrlParts {
    std::string scheme;
    std::string host;
    std::string port;

    /// The parts of `url`; none when libcurl cannot read it as an absolute address.
    static std::optional<UrlParts> Of(const std::string& url);
};

/// `reference` resolved against the absolute address `base` (RFC 3986, a reference of any
/// scheme taken as it is); empty when either cannot be read.
std::string ResolveUrl(const std::string& base, const std::string& reference);

} // namespace ag
