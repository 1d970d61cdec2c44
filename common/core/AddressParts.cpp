/*
 * Checks by hand that a host follows the scheme, then has one libcurl URL handle parse the address
 * and reads each part back from it; a missing scheme or host rejects the whole address.
 */
#include "common/core/AddressParts.h"

#include <curl/curl.h>

#include <memory>

namespace ag {

namespace {

/// Whether the authority of `address` starts right after its scheme's "://" and is not empty.
bool AuthorityAfterScheme(const std::string& address) {
    const auto colon = address.find(':');
    return colon != std::string::npos && address.compare(colon + 1, 2, "//") == 0 &&
           address.size() > colon + 3 && address[colon + 3] != '/';
}

} // namespace

std::optional<AddressParts> ParseAddress(const std::string& address) {
    if (!AuthorityAfterScheme(address))
        return std::nullopt;
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    const auto part = [&](CURLUPart which, unsigned flags = 0) -> std::optional<std::string> {
        char* value = nullptr;
        if (curl_url_get(url.get(), which, &value, flags) != CURLUE_OK || !value)
            return std::nullopt;
        // libcurl allocates the string it hands out, so the text is copied before curl_free
        // releases it.
        std::string text = value;
        curl_free(value);
        return text;
    };
    AddressParts parts;
    parts.scheme = part(CURLUPART_SCHEME).value_or("");
    parts.host = part(CURLUPART_HOST).value_or("");
    if (parts.scheme.empty() || parts.host.empty())
        return std::nullopt;
    parts.port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT).value_or("");
    parts.portAsGiven = part(CURLUPART_PORT).value_or("");
    parts.path = part(CURLUPART_PATH).value_or("/");
    parts.hasUserInfo = part(CURLUPART_USER) || part(CURLUPART_PASSWORD);
    const std::optional<std::string> query = part(CURLUPART_QUERY);
    parts.hasQuery = query.has_value();
    parts.query = query.value_or("");
    parts.hasFragment = part(CURLUPART_FRAGMENT).has_value();
    return parts;
}

} // namespace ag
