#pragma once

#include "albumgrab-legacy/Http10Client.h"
#include "common/ui/TDownloadForm.h"
#include "common/ui/TObject.h"

#include <string>

namespace legacy {

/// The main window of albumgrab-legacy: album address, destination folder, the status line
/// and progress bar of the running job, and the Download (during a job: Cancel), About and
/// Exit buttons. No skip option.
///
/// The download job runs inside DlButtonClick on the user-interface thread and talks to the
/// window only through ag::JobWindow, which this window implements over its controls. The
/// window reacts during a job at the job's pumps and, through Getter's pump, all the while a
/// request waits for the site.
class TMainForm : public ag::TDownloadForm {
    Q_OBJECT
public:
    /// Builds every control, binds the handlers and gives its jobs Getter and the program's
    /// page layout (SetJob); nothing else.
    explicit TMainForm(QWidget* owner = nullptr);
    ~TMainForm() override;

    /// The HTTP component, owned by the window for its whole life (the base holds the
    /// controls); pumps the application's messages while a request waits.
    Http10Client Getter;

protected:
    /// The program's about box (AboutBox); nullptr until start-up has made it.
    ag::TForm* AboutForm() const override;
};

/// The program's main window, set by start-up; nullptr before and after.
extern TMainForm* MainForm;

} // namespace legacy
