#include "common/cli/SiteBaseHint.h"

#include "common/core/JobTexts.h"
#include "common/core/SiteBase.h"

#include <QUrl>

namespace ag::cli {

namespace {

int PortOf(const QUrl& url) {
    return url.port(url.scheme().compare("https", Qt::CaseInsensitive) == 0 ? 443 : 80);
}

} // namespace

std::optional<std::string> SiteBaseHint(const ProgramInfo& program, const Invocation& invocation) {
    if (invocation.siteBaseGiven)
        return std::nullopt;
    const QUrl album(QString::fromStdString(invocation.album));
    const QUrl site(QString::fromStdString(invocation.siteBase));
    if (!album.isValid() || album.host().isEmpty())
        return std::nullopt;
    if (album.host().compare(site.host(), Qt::CaseInsensitive) == 0 &&
        PortOf(album) == PortOf(site))
        return std::nullopt;
    const std::string albumSite = album
                                      .adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath |
                                                QUrl::RemoveQuery | QUrl::RemoveFragment)
                                      .toString()
                                      .toStdString();
    return texts::SiteBaseNotice(program.pagesFromSiteBase, invocation.siteBase, albumSite,
                                 kSiteBaseVariable);
}

} // namespace ag::cli
