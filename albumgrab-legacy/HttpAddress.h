#pragma once

#include <string>

namespace legacy {

/// An address of a legacy request, taken apart.
struct HttpAddress {
    /// Host and port as the address names them ("host" or "host:port"), user information
    /// dropped: the value of the Host line and the place to connect to.
    std::string authority;
    /// Path and query, from the first "/" after the host on; "/" when the address has none.
    /// The fragment is dropped; space, control bytes and DEL are percent-encoded.
    std::string target;
    /// "http://" + authority + target: what the transfer library is given.
    std::string url;
};

/// Takes `address` apart. "http://" in front is optional (any letter case); an address that
/// begins with "/" names no host and goes to `previousAuthority`. Throws EHttpRequestError
/// for an empty address, an address with no host (nor a previous one), a host holding a
/// blank or a control byte, and any scheme but http (https included).
HttpAddress ParseHttpAddress(const std::string& address, const std::string& previousAuthority);

} // namespace legacy
