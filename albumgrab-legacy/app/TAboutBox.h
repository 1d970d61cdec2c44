#pragma once

#include "common/ui/TAboutForm.h"

namespace legacy {

/// The about box of albumgrab-legacy: the shared about box (ag::TAboutForm), with no version
/// history. Created hidden at start-up; the main window shows it modally.
class TAboutBox : public ag::TAboutForm {
    Q_OBJECT
public:
    /// Builds the controls; nothing else.
    explicit TAboutBox(QWidget* owner = nullptr);
    ~TAboutBox() override;
};

/// The program's about box, set by start-up; nullptr before and after.
extern TAboutBox* AboutBox;

} // namespace legacy
