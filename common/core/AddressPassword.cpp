#include "common/core/AddressPassword.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

namespace ag {

namespace {

constexpr std::string_view kHidden = "***";

/// Where the user information of `address` starts: after its "://", or at its start when it
/// names no scheme (as proxies are written).
std::size_t UserInfoStart(const std::string& address) {
    const auto slashes = address.find("://");
    return slashes == std::string::npos ? 0 : slashes + 3;
}

/// Whether libcurl's URL parser can read `address` (one without a scheme read as http), and
/// then the password it finds there (percent-escapes kept), if any.
bool Readable(const std::string& address, std::optional<std::string>& password) {
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    unsigned flags = CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS;
    if (UserInfoStart(address) == 0)
        flags |= CURLU_DEFAULT_SCHEME;
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), flags) != CURLUE_OK)
        return false;
    char* text = nullptr;
    if (curl_url_get(url.get(), CURLUPART_PASSWORD, &text, 0) == CURLUE_OK && text != nullptr)
        password = text;
    curl_free(text);
    return true;
}

/// Where the hidden part of `address`, which libcurl cannot read, ends: at its last "@" when
/// that follows the start of its user information (and, without a scheme, a ":"), else npos.
/// A raw "/", "?" or "#" in a password ends the authority early for any parser, so no end of
/// the user information short of the last "@" can be trusted.
std::size_t UnreadableUserInfoEnd(const std::string& address, std::size_t lastAt) {
    const std::size_t start = UserInfoStart(address);
    if (lastAt == std::string::npos || lastAt < start)
        return std::string::npos;
    if (start == 0 && address.find(':') > lastAt)
        return std::string::npos;
    return lastAt;
}

} // namespace

std::string WithoutPassword(const std::string& address) {
    std::optional<std::string> password;
    if (!Readable(address, password)) {
        const std::size_t at = UnreadableUserInfoEnd(address, address.rfind('@'));
        if (at == std::string::npos)
            return address;
        return address.substr(0, UserInfoStart(address)) + std::string(kHidden) +
               address.substr(at);
    }
    if (!password)
        return address;
    // The user information is what stands between "//" (or the start) and the last "@" of the
    // authority, which ends at the first "/", "?" or "#"; its password follows its first ":".
    // libcurl has said that there is a password; the same place is replaced in the text as
    // given, so that nothing else of it changes.
    const std::size_t start = UserInfoStart(address);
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
        std::size_t end = std::min(text.find_first_of(kEnds, start), text.size());
        // The punctuation that follows an address in a sentence ("proxy http://h:1: ...") is
        // no part of it.
        std::size_t cut = end;
        while (cut > start && std::string_view(":;,.)").find(text[cut - 1]) != std::string::npos)
            --cut;
        std::string address = text.substr(start, cut - start);
        std::optional<std::string> password;
        if (address.find('@') == std::string::npos && address.find("://") != std::string::npos &&
            !Readable(address, password)) {
            // A blank or a quote in a password cuts its address short: it reaches the next
            // "@" of the line.
            const std::size_t at = text.find('@', end);
            if (at != std::string::npos && at < text.find('\n', end)) {
                cut = end = std::min(text.find_first_of(kEnds, at), text.size());
                address = text.substr(start, cut - start);
            }
        }
        shown += address.find('@') == std::string::npos ? address : WithoutPassword(address);
        shown += text.substr(cut, end - cut);
        if (end < text.size())
            shown += text[end];
        start = end + 1;
    }
    return shown;
}

} // namespace ag
