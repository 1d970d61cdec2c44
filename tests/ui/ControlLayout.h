#pragma once

#include "common/ui/TControl.h"
#include "tests/support/CaseName.h"

#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace uitest {

/// One control of a window as designed: a row of a program's layout table.
struct ControlLayout {
    const char* name;
    /// The control, looked up when the row is checked (the window is made by then).
    std::function<ag::TControl*()> control;
    QRect bounds;
    ag::TAnchors anchors;
    std::function<std::string()> text; ///< empty: the control shows no fixed text
    std::string expectedText;
    /// An AutoSize label: its size follows its text in the platform's font, so only its
    /// place is fixed.
    bool sizesToText;
};

using agtest::PrintTo;

/// Checks the row's control against the row: a child of `form`, at its place, of its size (or
/// at least as large as its text, for an AutoSize label), with its anchors, its text and the
/// designed 8-point sans-serif font.
void ExpectLaidOut(const ControlLayout& row, const QWidget* form);

/// The rows that every download window shares, for the window that `form` points to when the
/// rows are checked: the album and folder with their labels, the bar, the status, and the
/// Download, About and Exit buttons along the bottom at `buttonsTop`.
template <typename Form>
std::vector<ControlLayout> DownloadFormLayout(Form* const& form, int buttonsTop) {
    using namespace ag;
    return {
        {"Label1", [&form] { return form->Label1; }, QRect(8, 8, 98, 13), akLeft | akTop,
         [&form] { return form->Label1->Caption(); }, "Ссылка на альбом:", true},
        {"AlbumEdit",
         [&form] { return form->AlbumEdit; },
         QRect(8, 28, 305, 21),
         akLeft | akTop | akRight,
         {},
         "",
         false},
        {"Label2", [&form] { return form->Label2; }, QRect(8, 56, 121, 13), akLeft | akTop,
         [&form] { return form->Label2->Caption(); }, "Папка для фотографий:", true},
        {"mFolderEdit",
         [&form] { return form->mFolderEdit; },
         QRect(8, 76, 305, 21),
         akLeft | akTop | akRight,
         {},
         "",
         false},
        {"FullProgressBar",
         [&form] { return form->FullProgressBar; },
         QRect(8, 104, 305, 17),
         akLeft | akTop,
         {},
         "",
         false},
        {"StatusLabel", [&form] { return form->StatusLabel; }, QRect(8, 128, 203, 13),
         akLeft | akTop, [&form] { return form->StatusLabel->Caption(); },
         "Введите данные и нажмите \"Скачать\"...", true},
        {"DlButton", [&form] { return form->DlButton; }, QRect(8, buttonsTop, 113, 25),
         akLeft | akRight | akBottom, [&form] { return form->DlButton->Caption(); }, "Скачать",
         false},
        {"AboutButton", [&form] { return form->AboutButton; }, QRect(128, buttonsTop, 105, 25),
         akRight | akBottom, [&form] { return form->AboutButton->Caption(); }, "О программе",
         false},
        {"ExitButton", [&form] { return form->ExitButton; }, QRect(240, buttonsTop, 75, 25),
         akRight | akBottom, [&form] { return form->ExitButton->Caption(); }, "Выход", false},
    };
}

} // namespace uitest
