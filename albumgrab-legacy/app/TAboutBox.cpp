/*
 * Supplies the shared about form with this program's sizes, version and purpose text; the form
 * itself does the rest. The placement is built by a free function because the base class needs it
 * before any part of this class exists.
 */
#include "albumgrab-legacy/app/TAboutBox.h"

#include "albumgrab-legacy/Program.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <string>

namespace legacy {

TAboutBox* AboutBox = nullptr;

namespace {

/// The host of the example site, as the purpose paragraph names it.
std::string SiteHost() {
    const std::string base = kExampleSite;
    const std::size_t scheme = base.find("://");
    return scheme == std::string::npos ? base : base.substr(scheme + 3);
}

ag::TAboutForm::Placement AboutPlacement() {
    ag::TAboutForm::Placement placement;
    placement.clientSize = QSize(281, 185);
    placement.titleWidth = 166;
    placement.version = kVersion;
    placement.purposeBounds = QRect(8, 32, 265, 81);
    // The text is UTF-8 and continues right after the host, hence the full stop that opens the
    // next piece.
    placement.purpose = "Программа скачивает целые фотоальбомы с фотохостинга " + SiteHost() +
                        ". Идея такая: скачивать вручную тяжело, ведь приходится прокликивать "
                        "все фотографии, да ещё и не по одному разу. С этой программой всё "
                        "становится очень просто.";
    placement.noticeTop = 128;
    placement.closeButton = QPoint(120, 152);
    return placement;
}

} // namespace

TAboutBox::TAboutBox(QWidget* owner) : ag::TAboutForm(owner, AboutPlacement()) {}

TAboutBox::~TAboutBox() = default;

} // namespace legacy
