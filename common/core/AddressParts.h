#pragma once

#include <optional>
#include <string>

namespace ag {

/// An absolute address taken apart by libcurl's URL parser. Parts the address does not name
/// are empty (the path is "/" when it names none).
struct AddressParts {
    std::string scheme; ///< lower case
    std::string host;
    std::string port;        ///< the one given, else the scheme's default (empty when unknown)
    std::string portAsGiven; ///< empty when the address names none
    std::string path;
    std::string query;        ///< after its "?", which hasQuery tells apart from an empty one
    bool hasUserInfo = false; ///< a user name or password before the host
    bool hasQuery = false;
    bool hasFragment = false;
};

/// `address` taken apart, or nothing when it is no absolute address with a scheme and a host
/// (or libcurl cannot read it). The host follows the scheme's "://" at once: "http:///users/x/"
/// and "http:/users/x/" name none, though libcurl would take "users" for one.
std::optional<AddressParts> ParseAddress(const std::string& address);

} // namespace ag
