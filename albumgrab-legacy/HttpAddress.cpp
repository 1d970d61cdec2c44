#include "albumgrab-legacy/HttpAddress.h"

#include "albumgrab-legacy/HttpRequestError.h"
#include "common/core/AddressPassword.h"
#include "common/core/JobTexts.h"

#include <cctype>
#include <cstdio>

namespace legacy {

namespace {

/// Length of a leading "scheme://" (scheme letters as RFC 3986 allows), or 0 when there is
/// none. Sets `scheme` to the scheme in lower case.
std::size_t SchemeLength(const std::string& address, std::string& scheme) {
    if (address.empty() || !std::isalpha(static_cast<unsigned char>(address[0])))
        return 0;
    std::size_t i = 0;
    while (i < address.size()) {
        const unsigned char c = static_cast<unsigned char>(address[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            break;
        ++i;
    }
    // The whole "://" is needed, so the colon of a port is not taken for a scheme's: "host:80/a"
    // stops at ":80" and gives 0. With no colon at all, i may equal the size, which compare
    // accepts.
    if (address.compare(i, 3, "://") != 0)
        return 0;
    scheme.clear();
    for (std::size_t j = 0; j < i; ++j)
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(address[j])));
    return i + 3;
}

/// Bytes that cannot stand in a request line are sent as %XX.
std::string EncodeTarget(const std::string& target) {
    std::string encoded;
    encoded.reserve(target.size());
    for (const char ch : target) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // The unsigned value matters: where char is signed, bytes from 0x80 up would be negative
        // and pass for control bytes. They go through unchanged, and so does "%", so an escape
        // already in the address is not encoded twice.
        if (c <= 0x20 || c == 0x7F) {
            // Room for "%", two hex digits and the closing NUL; a space becomes "%20".
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            encoded += escape;
        } else {
            encoded += ch;
        }
    }
    return encoded;
}

} // namespace

HttpAddress ParseHttpAddress(const std::string& address, const std::string& previousAuthority) {
    if (address.empty())
        throw EHttpRequestError("Empty address", ag::texts::kEmptyAddress);

    HttpAddress parsed;
    std::string rest;
    if (address[0] == '/') {
        if (previousAuthority.empty())
            throw EHttpRequestError("No host to request " +
                                        ag::texts::Shortened(ag::WithoutPassword(address)) +
                                        " from",
                                    ag::texts::kNoHostInAddress);
        parsed.authority = previousAuthority;
        rest = address;
    } else {
        std::string scheme;
        const std::size_t start = SchemeLength(address, scheme);
        if (start > 0 && scheme != "http") {
            if (scheme == "https")
                throw EHttpRequestError("https is not supported: " +
                                            ag::texts::Shortened(ag::WithoutPassword(address)),
                                        ag::texts::kHttpsUnsupported);
            throw EHttpRequestError("Unsupported protocol \"" + ag::texts::Shortened(scheme) +
                                        "\": " + ag::texts::Shortened(ag::WithoutPassword(address)),
                                    ag::texts::ProtocolUnsupported(scheme));
        }
        const std::size_t end = address.find_first_of("/?#", start);
        std::string authority =
            address.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::size_t at = authority.rfind('@');
        if (at != std::string::npos)
            authority.erase(0, at + 1);
        if (authority.empty())
            throw EHttpRequestError("No host in address " +
                                        ag::texts::Shortened(ag::WithoutPassword(address)),
                                    ag::texts::kNoHostInAddress);
        // A host with a blank or a control byte can never be asked for; the library would
        // refuse it only once the request is under way.
        for (const char ch : authority) {
            const unsigned char c = static_cast<unsigned char>(ch);
            if (c <= 0x20 || c == 0x7F)
                throw EHttpRequestError("Bad host in address " +
                                            ag::texts::Shortened(ag::WithoutPassword(address)),
                                        ag::texts::kAddressUnusable);
        }
        parsed.authority = authority;
        if (end != std::string::npos)
            rest = address.substr(end);
    }

    const std::size_t fragment = rest.find('#');
    if (fragment != std::string::npos)
        rest.erase(fragment);
    if (rest.empty() || rest[0] != '/')
        rest = "/" + rest;
    parsed.target = EncodeTarget(rest);
    parsed.url = "http://" + parsed.authority + parsed.target;
    return parsed;
}

} // namespace legacy
