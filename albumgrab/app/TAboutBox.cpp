/*
 * Supplies the shared about form with its sizes and texts, then adds one label for the version
 * history. The constructor only shapes that label; its text arrives later, when OnCreate calls
 * FormCreate.
 */
#include "albumgrab/app/TAboutBox.h"

#include "albumgrab/Program.h"

#include <QPoint>
#include <QRect>
#include <QSize>

namespace albumgrab {

TAboutBox* AboutBox = nullptr;

const char* const VersionHistoryText =
    "История версий:\n"
    "0.1 - начальная версия. Скачивать может.\n"
    "0.2 - добавлена пара опций, учтены изменения на фотохостинге.\n"
    "0.3 - очередная погоня за изменениями.\n"
    "0.4 - программа переведена на аппарат регулярных выражений.\n"
    "0.45 - фотохостинг ввёл защиту от автора. Защита преодолена.\n"
    "Администрации фотохостинга: давайте будем вежливы друг к другу и к нашим "
    "пользователям, которых станет больше.\n"
    "P.S: программа не является вредоносной, создавалась исключительно в образовательных "
    "целях. Это так, для галочки.";

namespace {

// A free function because the base constructor takes the placement, and it runs before any member
// of TAboutBox exists.
ag::TAboutForm::Placement AboutPlacement() {
    ag::TAboutForm::Placement placement;
    placement.clientSize = QSize(420, 296);
    placement.titleWidth = 174;
    placement.version = kVersion;
    placement.purposeBounds = QRect(8, 32, 409, 57);
    placement.purpose =
        "Программа скачивает целые фотоальбомы с фотохостинга. Идея такая: скачивать вручную "
        "тяжело, ведь приходится прокликивать все фотографии, да ещё и не по одному разу. "
        "С этой программой всё становится очень просто.";
    placement.noticeTop = 240;
    placement.closeButton = QPoint(264, 264);
    return placement;
}

} // namespace

TAboutBox::TAboutBox(QWidget* owner) : ag::TAboutForm(owner, AboutPlacement()) {
    OnCreate = ag::BindEvent(this, &TAboutBox::FormCreate);

    Label6 = new ag::TLabel(this);
    // With a fixed size and wrapping, history lines wider than the label break inside it instead
    // of stretching it.
    Label6->SetAutoSize(false);
    Label6->SetWordWrap(true);
    // Ends at 88 + 145 = 233, 7 pixels above noticeTop (240); a longer history needs both moved,
    // and the client height with them.
    Label6->SetBounds(8, 88, 409, 145);
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::FormCreate(ag::TObject*) {
    Label6->SetCaption(VersionHistoryText);
}

} // namespace albumgrab
