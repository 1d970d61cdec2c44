#include "common/core/AddressPassword.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

namespace ag {

namespace {

constexpr std::string_view kHidden = "***";

/// The password as libcurl's URL parser reads `address` (percent-escapes kept), or nothing
/// when it names none or libcurl cannot read the address.
std::optional<std::string> ParsedPassword(const std::string& address, bool& readable) {
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    readable = url && curl_url_set(url.get(), CURLUPART_URL, address.c_str(),
                                   CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS) == CURLUE_OK;
    char* password = nullptr;
    if (!readable || curl_url_get(url.get(), CURLUPART_PASSWORD, &password, 0) != CURLUE_OK ||
        password == nullptr)
        return std::nullopt;
    std::string text = password;
    curl_free(password);
    return text;
}

} // namespace

std::string WithoutPassword(const std::string& address) {
    // The user information is what stands between "//" (or the start, for an address without
    // a scheme, as proxies are written) and the last "@" of the authority, which ends at the
    // first "/", "?" or "#"; its password follows its first ":". libcurl decides whether there
    // is a password wherever it can read the address; the same place is then replaced in the
    // text as given, so that nothing else of it changes.
    bool readable = false;
    const std::optional<std::string> parsed = ParsedPassword(address, readable);
    if (readable && !parsed)
        return address;
    const auto slashes = address.find("://");
    const std::size_t start = slashes == std::string::npos ? 0 : slashes + 3;
    const std::size_t end = std::min(address.find_first_of("/?#", start), address.size());
    const auto at = address.rfind('@', end == 0 ? 0 : end - 1);
    if (at == std::string::npos || at < start)
        return address;
    const auto colon = address.find(':', start);
    if (colon == std::string::npos || colon > at)
        return address;
    std::string shown = address;
    shown.replace(colon + 1, at - colon - 1, kHidden);
    return shown;
}

std::string WithoutPasswords(const std::string& text) {
    constexpr std::string_view kEnds = " \t\r\n'\"";
    std::string shown;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find_first_of(kEnds, start), text.size());
        const std::string word = text.substr(start, end - start);
        shown += word.find('@') == std::string::npos ? word : WithoutPassword(word);
        if (end < text.size())
            shown += text[end];
        start = end + 1;
    }
    return shown;
}

} // namespace ag
