#pragma once

#include "common/ui/TButton.h"
#include "common/ui/TForm.h"
#include "common/ui/TLabel.h"
#include "common/ui/TObject.h"

namespace albumgrab {

/// The version history shown by the about box: eight lines joined by "\n" (none after the
/// last), UTF-8.
extern const char* const VersionHistoryText;

/// The about box of albumgrab: title and version, what the program is for, the version
/// history, the legal notice, the contacts and a close button. Created hidden at start-up;
/// the main window shows it modally. Centred over the main window at its first showing, then
/// where it last was. Button1 is its only focusable control; Esc does nothing; the close box
/// closes it as Button1 does.
class TAboutBox : public ag::TForm {
    Q_OBJECT
public:
    /// Builds the controls; OnCreate (FormCreate) then fills Label6 when the application's
    /// CreateForm makes the box.
    explicit TAboutBox(QWidget* owner = nullptr);
    ~TAboutBox() override;

    ag::TLabel* Label1 = nullptr;
    ag::TLabel* Label2 = nullptr;
    ag::TLabel* Label3 = nullptr;
    ag::TLabel* Label4 = nullptr;
    ag::TLabel* Label5 = nullptr;
    ag::TButton* Button1 = nullptr;
    ag::TLabel* Label6 = nullptr;

    /// Closes the box, which ends its modal showing.
    void Button1Click(ag::TObject* Sender);
    /// Sets Label6 to VersionHistoryText; nothing else.
    void FormCreate(ag::TObject* Sender);
};

/// The program's about box, set by start-up; nullptr before and after.
extern TAboutBox* AboutBox;

} // namespace albumgrab
