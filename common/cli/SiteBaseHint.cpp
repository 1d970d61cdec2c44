#include "common/cli/SiteBaseHint.h"

#include "common/core/JobTexts.h"
#include "common/core/SiteBase.h"

#include <curl/curl.h>

#include <memory>
#include <strings.h>

namespace ag::cli {

namespace {

/// The scheme, host and port of an address, as libcurl reads it.
struct Site {
    std::string scheme; ///< lower case
    std::string host;
    std::string port;        ///< the one given, else the scheme's default
    std::string portAsGiven; ///< empty when the address names none
};

/// The site of `address`, or nothing when it is no absolute address with a host.
std::optional<Site> SiteOf(const std::string& address) {
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    const auto part = [&](CURLUPart which, unsigned flags) -> std::optional<std::string> {
        char* value = nullptr;
        if (curl_url_get(url.get(), which, &value, flags) != CURLUE_OK || !value)
            return std::nullopt;
        std::string text = value;
        curl_free(value);
        return text;
    };
    const auto scheme = part(CURLUPART_SCHEME, 0);
    const auto host = part(CURLUPART_HOST, 0);
    if (!scheme || !host || host->empty())
        return std::nullopt;
    return Site{*scheme, *host, part(CURLUPART_PORT, CURLU_DEFAULT_PORT).value_or(""),
                part(CURLUPART_PORT, 0).value_or("")};
}

} // namespace

std::optional<std::string> SiteBaseHint(const ProgramInfo& program, const Invocation& invocation) {
    if (invocation.siteBaseGiven)
        return std::nullopt;
    const std::optional<Site> album = SiteOf(invocation.album);
    if (!album)
        return std::nullopt;
    const std::optional<Site> site = SiteOf(invocation.siteBase);
    if (site && strcasecmp(album->host.c_str(), site->host.c_str()) == 0 &&
        album->port == site->port)
        return std::nullopt;
    const std::string albumSite = album->scheme + "://" + album->host +
                                  (album->portAsGiven.empty() ? "" : ":" + album->portAsGiven);
    return texts::SiteBaseNotice(program.pagesFromSiteBase, invocation.siteBase, albumSite,
                                 kSiteBaseVariable);
}

} // namespace ag::cli
