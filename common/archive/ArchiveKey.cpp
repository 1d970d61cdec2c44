#include "common/archive/ArchiveKey.h"

#include "common/core/AddressParts.h"

#include <utility>

namespace ag::archive {

ArchiveKey::ArchiveKey(std::string layout, std::string host, std::string pathAndQuery)
    : layout_(std::move(layout)), host_(std::move(host)), pathAndQuery_(std::move(pathAndQuery)) {}

std::optional<ArchiveKey> ArchiveKey::Of(const std::string& layout, const std::string& address) {
    const std::optional<AddressParts> parts = ParseAddress(address);
    if (!parts)
        return std::nullopt;
    // Host names are caseless (RFC 3986, 3.2.2); only ASCII letters are folded, as a name that
    // is not ASCII reaches the site in its punycode form, which is ASCII.
    std::string host = parts->host;
    for (char& c : host) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    std::string pathAndQuery = parts->path.empty() ? "/" : parts->path;
    if (parts->hasQuery)
        pathAndQuery += "?" + parts->query;
    return ArchiveKey(layout, std::move(host), std::move(pathAndQuery));
}

} // namespace ag::archive
