/*
 * Compares the host and port of the album address with those of the site base, and words a notice
 * when they differ.
 */
#include "common/cli/SiteBaseHint.h"

#include "common/cli/AddressParts.h"
#include "common/core/JobTexts.h"
#include "common/core/SiteBase.h"

#include <strings.h>

namespace ag::cli {

std::optional<std::string> SiteBaseHint(const ProgramInfo& program, const Invocation& invocation) {
    if (invocation.siteBaseGiven)
        return std::nullopt;
    const std::optional<AddressParts> album = ParseAddress(invocation.album);
    if (!album)
        return std::nullopt;
    const std::optional<AddressParts> site = ParseAddress(invocation.siteBase);
    // A site base that does not parse matches no album, so the notice is still given.
    if (site && strcasecmp(album->host.c_str(), site->host.c_str()) == 0 &&
        album->port == site->port)
        return std::nullopt;
    // The port appears only if the album address spelled one out.
    const std::string albumSite = album->scheme + "://" + album->host +
                                  (album->portAsGiven.empty() ? "" : ":" + album->portAsGiven);
    return texts::SiteBaseNotice(program.pagesFromSiteBase, invocation.siteBase, albumSite,
                                 kSiteBaseVariable);
}

} // namespace ag::cli
