#pragma once

#include <array>

namespace agtest {

/// Every environment variable through which libcurl picks a proxy (or leaves one out) for http
/// and https addresses, in both letter cases.
inline constexpr std::array<const char*, 8> kProxyVariables = {
    "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
    "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

} // namespace agtest
