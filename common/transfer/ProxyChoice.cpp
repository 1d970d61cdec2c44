/*
 * Picks a request's proxy from a configured value and the environment, and tells from an ended
 * transfer whether the failure lay at that proxy. For lets an empty configured value end the
 * search first, then checks the host against the no_proxy list through Bypasses, and after that
 * takes the configured URL or the scheme's variables. Bypasses parses the host once and sends each
 * list entry either to a binary address comparison or to a name suffix comparison.
 */
#include "common/transfer/ProxyChoice.h"

#include <curl/curl.h>

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <strings.h>

namespace ag {

namespace {

/// The variable's value, or nothing when it is not set or set to the empty text (which
/// libcurl takes for unset).
std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::string(value);
}

/// The first of the variables that is set and not empty.
std::optional<std::string> FirstSet(std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (auto value = Variable(name))
            return value;
    return std::nullopt;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

/// `address` with `bits` leading bits (all of them when `bits` is 0) against `network`.
template <std::size_t N>
bool SameNetwork(const std::array<unsigned char, N>& address,
                 const std::array<unsigned char, N>& network, unsigned bits) {
    if (bits == 0 || bits > N * 8)
        bits = N * 8;
    const unsigned whole = bits / 8;
    const unsigned rest = bits % 8;
    if (std::memcmp(address.data(), network.data(), whole) != 0)
        return false;
    // Stopping here also keeps address[whole] from reading past the array, as a full-length prefix
    // has whole equal to N.
    if (rest == 0)
        return true;
    const auto mask = static_cast<unsigned char>(0xff << (8 - rest));
    return ((address[whole] ^ network[whole]) & mask) == 0;
}

/// Whether the IP address `host` of family `family` lies in `entry` ("address" or
/// "address/bits").
template <std::size_t N>
bool InNetwork(int family, const std::array<unsigned char, N>& address, std::string entry) {
    unsigned bits = 0;
    if (const auto slash = entry.find('/'); slash != std::string::npos) {
        const std::string prefix = entry.substr(slash + 1);
        bits = static_cast<unsigned>(std::strtoul(prefix.c_str(), nullptr, 10));
        if (bits > N * 8)
            return false;
        entry.resize(slash);
    }
    // The prefix length is already cut off, so "[::1]/128" loses its brackets here, which
    // inet_pton would not accept.
    if (family == AF_INET6 && entry.size() >= 2 && entry.front() == '[' && entry.back() == ']')
        entry = entry.substr(1, entry.size() - 2);
    std::array<unsigned char, N> network{};
    // A name or an address of the other family does not parse, so it cannot match an IP host.
    if (inet_pton(family, entry.c_str(), network.data()) != 1)
        return false;
    return SameNetwork(address, network, bits);
}

bool NameMatches(std::string_view name, std::string_view entry) {
    if (!entry.empty() && entry.back() == '.')
        entry.remove_suffix(1);
    if (!entry.empty() && entry.front() == '.')
        entry.remove_prefix(1);
    // The size check keeps the subtraction below from wrapping; an entry of "." is empty by now
    // and matches nothing.
    if (entry.empty() || entry.size() > name.size())
        return false;
    const std::size_t start = name.size() - entry.size();
    // The suffix must begin at a label: for "notexample.com" and "example.com", start is 3 and
    // name[2] is 't', so there is no match.
    if (start > 0 && name[start - 1] != '.')
        return false;
    return ::strncasecmp(name.data() + start, entry.data(), entry.size()) == 0;
}

} // namespace

ProxyChoice::ProxyChoice(std::optional<std::string> configured)
    : configured_(std::move(configured)) {}

std::string ProxyChoice::For(const std::string& scheme, const std::string& host) const {
    if (configured_ && configured_->empty())
        return {};
    // A non-empty no_proxy hides NO_PROXY even when it does not name the host.
    if (const auto noProxy = FirstSet({"no_proxy", "NO_PROXY"});
        noProxy && Bypasses(host, *noProxy))
        return {};
    if (configured_)
        return *configured_;
    // Any other scheme falls through to the http variables.
    if (::strcasecmp(scheme.c_str(), "https") == 0)
        return FirstSet({"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            .value_or(std::string());
    // Upper-case HTTP_PROXY is never read: in a CGI program it holds the request's "Proxy:"
    // header, which anybody may send.
    return FirstSet({"http_proxy", "all_proxy", "ALL_PROXY"}).value_or(std::string());
}

bool ProxyChoice::FailedAtProxy(const Transfer& transfer) {
    switch (transfer.Ended()) {
    case Transfer::End::ConnectTimedOut:
        return true;
    case Transfer::End::Done:
        return transfer.Status().code == 407;
    case Transfer::End::Failed:
        switch (transfer.CurlCode()) {
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT: // the connection goes to the proxy
        case CURLE_PROXY:           // its handshake (SOCKS) failed
            return true;
        default:
            // A refused CONNECT shows as its status here; below 300 the failure is put down to the
            // site.
            return transfer.TunnelStatus() >= 300;
        }
    default:
        return false;
    }
}

bool ProxyChoice::TakesAbsoluteForm(const std::string& proxy) {
    // Five letters cover socks4, socks5 and socks5h alike.
    return ::strncasecmp(proxy.c_str(), "socks", 5) != 0;
}

bool ProxyChoice::Bypasses(const std::string& host, const std::string& noProxy) {
    if (host.empty() || noProxy.empty())
        return false;
    // The wildcard must be the whole text; inside a list, "*" gets no special meaning.
    if (noProxy == "*")
        return true;
    std::string name = host;
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
    std::array<unsigned char, 4> v4{};
    std::array<unsigned char, 16> v6{};
    const bool isV4 = inet_pton(AF_INET, name.c_str(), v4.data()) == 1;
    const bool isV6 = !isV4 && inet_pton(AF_INET6, name.c_str(), v6.data()) == 1;
    if (!isV4 && !isV6 && name.back() == '.')
        name.pop_back();

    std::string_view rest = noProxy;
    while (!rest.empty()) {
        const auto start = std::find_if_not(rest.begin(), rest.end(),
                                            [](char c) { return IsBlank(c) || c == ','; });
        rest.remove_prefix(static_cast<std::size_t>(start - rest.begin()));
        const auto end =
            std::find_if(rest.begin(), rest.end(), [](char c) { return IsBlank(c) || c == ','; });
        const std::string_view entry = rest.substr(0, static_cast<std::size_t>(end - rest.begin()));
        rest.remove_prefix(entry.size());
        // Trailing separators leave an empty entry, and rest is then empty too, so the loop ends.
        if (entry.empty())
            continue;
        const bool match = isV4   ? InNetwork(AF_INET, v4, std::string(entry))
                           : isV6 ? InNetwork(AF_INET6, v6, std::string(entry))
                                  : NameMatches(name, entry);
        if (match)
            return true;
    }
    return false;
}

} // namespace ag
