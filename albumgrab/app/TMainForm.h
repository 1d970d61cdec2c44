#pragma once

#include "HttpClient.h"
#include "JobWindow.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TEdit.h"
#include "TForm.h"
#include "TLabel.h"
#include "TObject.h"
#include "TProgressBar.h"

#include <string>

namespace albumgrab {

/// The main window of albumgrab: album address, destination folder, the skip option, the
/// status line and progress bar of the running job, and the Download (during a job: Cancel),
/// About and Exit buttons.
///
/// The download job runs inside DlButtonClick on the user-interface thread and talks to the
/// window only through ag::JobWindow, which this window implements over its controls; the
/// window reacts during a job only at the job's pumps (ProcessMessages).
///
/// The site's scheme and host are read once, at construction, from the environment
/// (ag::SiteBaseFromEnvironment over kSiteBase).
class TMainForm : public ag::TForm, public ag::JobWindow {
    Q_OBJECT
public:
    /// Builds every control, binds the handlers, then prepares the pattern matcher.
    explicit TMainForm(QWidget* owner = nullptr);
    ~TMainForm() override;

    // The controls and the HTTP client; the window owns them for its whole life.
    ag::TLabel* Label1 = nullptr;
    ag::TLabel* Label2 = nullptr;
    ag::TLabel* StatusLabel = nullptr;
    ag::TEdit* AlbumEdit = nullptr;
    ag::TButton* DlButton = nullptr;
    ag::TButton* ExitButton = nullptr;
    ag::TButton* AboutButton = nullptr;
    ag::TProgressBar* FullProgressBar = nullptr;
    ag::TEdit* mFolderEdit = nullptr;
    HttpClient Getter;
    ag::TCheckBox* CheckBox1 = nullptr;

    /// Runs one download job; its failures leave as exceptions (the layer's dispatch shows
    /// them). The Download button is idle again whenever it returns or throws.
    void DlButtonClick(ag::TObject* Sender);
    /// Shows the about box modally; returns when it is closed.
    void AboutButtonClick(ag::TObject* Sender);
    /// Closes the window, which ends the application once the running handler has returned.
    void ExitButtonClick(ag::TObject* Sender);

    /// Scheme and host of the site that jobs use.
    const std::string& SiteBase() const { return siteBase_; }

    // ag::JobWindow, over the controls; every getter reads the control afresh.
    std::string AlbumText() const override;
    std::string FolderText() const override;
    void SetFolderText(const std::string& text) override;
    bool SkipExisting() const override;
    void SetStatus(const std::string& text) override;
    void SetProgressPosition(int position) override;
    int ProgressPosition() const override;
    void SetProgressMax(int max) override;
    void SetButtonCaption(const std::string& caption) override;
    void SetButtonHandler(ButtonHandler handler) override;
    void ProcessMessages() override;
    /// The stop flag of the running job: false at creation, cleared by each job start, set by
    /// CancelClick.
    bool CancelRequested() const override { return cancelRequested_; }
    void SetCancelRequested(bool value) override { cancelRequested_ = value; }

private:
    /// Bound to the Download button by the job while it runs: sets the stop flag, nothing else.
    void CancelClick(ag::TObject* Sender);

    void CreateControls();

    std::string siteBase_;
    bool cancelRequested_ = false;
};

/// The program's main window, set by start-up; nullptr before and after.
extern TMainForm* MainForm;

} // namespace albumgrab
