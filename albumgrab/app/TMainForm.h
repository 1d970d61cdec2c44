#pragma once

#include "albumgrab/HttpClient.h"
#include "common/ui/TCheckBox.h"
#include "common/ui/TDownloadForm.h"
#include "common/ui/TObject.h"

#include <string>

namespace albumgrab {

/// The main window of albumgrab: album address, destination folder, the skip option, the
/// status line and progress bar of the running job, and the Download (during a job: Cancel),
/// About and Exit buttons.
///
/// The download job runs inside DlButtonClick on the user-interface thread and talks to the
/// window only through ag::JobWindow, which this window implements over its controls; the
/// window reacts during a job at the job's pumps (ProcessMessages) and, while a request waits,
/// every 25 ms or so (the HTTP client's pump dispatches the window's events).
class TMainForm : public ag::TDownloadForm {
    Q_OBJECT
public:
    /// Builds every control, binds the handlers and gives its jobs Getter and the program's
    /// page layout (SetJob).
    explicit TMainForm(QWidget* owner = nullptr);
    ~TMainForm() override;

    // The HTTP client and the skip option (the base holds the shared controls); the window
    // owns them for its whole life.
    HttpClient Getter;
    ag::TCheckBox* CheckBox1 = nullptr;

    /// Whether CheckBox1 is ticked, read afresh.
    bool SkipExisting() const override;

protected:
    /// The program's about box (AboutBox); nullptr until start-up has made it.
    ag::TForm* AboutForm() const override;
};

/// The program's main window, set by start-up; nullptr before and after.
extern TMainForm* MainForm;

} // namespace albumgrab
