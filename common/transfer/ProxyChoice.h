#pragma once

#include "common/transfer/Transfer.h"

#include <optional>
#include <string>

namespace ag {

/// Which proxy a request goes through, by the rules libcurl follows when it reads the
/// environment itself. Both programs make the choice here and hand libcurl the result,
/// no_proxy already applied: the legacy component has to know it before the request goes out
/// (it writes the request line itself, in absolute form through an HTTP proxy), and a request
/// that fails at its proxy names the proxy it went through.
class ProxyChoice {
public:
    /// `configured`: no value: the environment decides (for http, http_proxy, only in lower
    /// case as in libcurl; for https, https_proxy else HTTPS_PROXY; then all_proxy, else
    /// ALL_PROXY); an empty text: never a proxy; a URL: that proxy in place of those
    /// variables. In every case but the empty text, a host that no_proxy (else NO_PROXY) names
    /// goes direct, as in curl. A variable set to the empty text counts as unset, as in
    /// libcurl: the next one in line decides.
    explicit ProxyChoice(std::optional<std::string> configured = std::nullopt);

    /// The proxy for a request over `scheme` ("http" or "https", any letter case) to `host` (a
    /// name or an IP address, IPv6 with or without its brackets, no port), as libcurl takes it
    /// ("host:port" or "scheme://host:port"); empty for a direct request. Reads the
    /// environment at each call.
    std::string For(const std::string& scheme, const std::string& host) const;

    /// Whether `transfer`, ended after it was sent through a proxy, failed at the proxy
    /// rather than at the site: the proxy's name did not resolve, its connection was refused
    /// or not made within the connect limit, it refused a tunnel or its own handshake, or it
    /// answered 407 (Proxy Authentication Required).
    static bool FailedAtProxy(const Transfer& transfer);

    /// Whether a request through `proxy` (not empty) names its address in absolute form:
    /// true for an HTTP or HTTPS proxy (any proxy without a socks scheme); false for a SOCKS
    /// proxy, which carries the request as it would go to the host itself.
    static bool TakesAbsoluteForm(const std::string& proxy);

    /// Whether `host` is in `noProxy`, with libcurl's rules: "*" alone names every host;
    /// otherwise names separated by commas or blanks; a name matches itself and the names
    /// under it ("example.com" and ".example.com" match "example.com" and "www.example.com",
    /// not "notexample.com"), letter case and a trailing dot ignored; an IP address matches
    /// itself, or its network when written with a prefix length ("127.0.0.0/8", "::1/128").
    static bool Bypasses(const std::string& host, const std::string& noProxy);

private:
    std::optional<std::string> configured_;
};

} // namespace ag
