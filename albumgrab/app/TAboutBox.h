#pragma once

#include "common/ui/TAboutForm.h"
#include "common/ui/TLabel.h"
#include "common/ui/TObject.h"

namespace albumgrab {

/// The version history shown by the about box: eight lines joined by "\n" (none after the
/// last), UTF-8.
extern const char* const VersionHistoryText;

/// The about box of albumgrab: the shared about box (ag::TAboutForm) with the version history
/// below what the program is for. Created hidden at start-up; the main window shows it
/// modally.
class TAboutBox : public ag::TAboutForm {
    Q_OBJECT
public:
    /// Builds the controls; OnCreate (FormCreate) then fills Label6 when the application's
    /// CreateForm makes the box.
    explicit TAboutBox(QWidget* owner = nullptr);
    ~TAboutBox() override;

    ag::TLabel* Label6 = nullptr;

    /// Sets Label6 to VersionHistoryText; nothing else.
    void FormCreate(ag::TObject* Sender);
};

/// The program's about box, set by start-up; nullptr before and after.
extern TAboutBox* AboutBox;

} // namespace albumgrab
