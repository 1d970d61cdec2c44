#pragma once

#include "common/ui/TButton.h"
#include "common/ui/TForm.h"
#include "common/ui/TLabel.h"
#include "common/ui/TObject.h"

namespace legacy {

/// The about box of albumgrab-legacy: title and version, what the program is for, the legal
/// notice, the contacts and a close button; no version history. Created hidden at start-up;
/// the main window shows it modally. Centred over the main window at its first showing, then
/// where it last was. Button1 is its only focusable control; Esc does nothing; the close box
/// closes it as Button1 does.
class TAboutBox : public ag::TForm {
    Q_OBJECT
public:
    /// Builds the controls; nothing else.
    explicit TAboutBox(QWidget* owner = nullptr);
    ~TAboutBox() override;

    ag::TLabel* Label1 = nullptr;
    ag::TLabel* Label2 = nullptr;
    ag::TLabel* Label3 = nullptr;
    ag::TLabel* Label4 = nullptr;
    ag::TLabel* Label5 = nullptr;
    ag::TButton* Button1 = nullptr;

    /// Closes the box, which ends its modal showing.
    void Button1Click(ag::TObject* Sender);
};

/// The program's about box, set by start-up; nullptr before and after.
extern TAboutBox* AboutBox;

} // namespace legacy
