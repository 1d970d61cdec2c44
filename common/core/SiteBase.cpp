/*
 * Reduces entered addresses to the scheme, host and port that a job builds on. Both address
 * readers rely on ParseAddress and the http/https check, but SiteBaseOf refuses a text with
 * anything beyond the host and port, while AlbumSiteBase drops the excess.
 */
#include "common/core/SiteBase.h"

#include "common/core/AddressParts.h"
#include "common/core/Exceptions.h"
#include "common/core/JobTexts.h"

#include <cstdlib>

namespace ag {

namespace {

bool IsWebScheme(const std::string& scheme) {
    return scheme == "http" || scheme == "https";
}

} // namespace

std::string TrimBlanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    // A non-blank character exists by now, so the second search cannot fail: "  a b " has first 2
    // and last 4, giving the 3 characters "a b".
    return std::string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

std::optional<std::string> SiteBaseOf(const std::string& text) {
    const std::optional<AddressParts> parts = ParseAddress(text);
    if (!parts || !IsWebScheme(parts->scheme) || (parts->path != "/" && !parts->path.empty()) ||
        parts->hasUserInfo || parts->hasQuery || parts->hasFragment)
        return std::nullopt;
    // The parsed parts serve only the checks; the result is the text as entered, less its trailing
    // slashes.
    std::string base = text;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

std::optional<std::string> AlbumSiteBase(const std::string& album) {
    const std::optional<AddressParts> parts = ParseAddress(album);
    if (!parts || !IsWebScheme(parts->scheme))
        return std::nullopt;
    return parts->scheme + "://" + parts->host +
           (parts->portAsGiven.empty() ? "" : ":" + parts->portAsGiven);
}

std::optional<std::string> SiteBaseVariable() {
    const char* value = std::getenv(kSiteBaseVariable);
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

std::string JobSiteBase(const std::optional<std::string>& given, const std::string& album) {
    // Worked out even when `given` is set, because a bad album address must throw either way.
    std::optional<std::string> own = AlbumSiteBase(album);
    if (!own)
        throw EJobInputError(texts::kBadAlbumAddress);
    return given ? *given : *own;
}

} // namespace ag
