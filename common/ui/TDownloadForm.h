#pragma once

#include "common/core/JobWindow.h"
#include "common/ui/TButton.h"
#include "common/ui/TEdit.h"
#include "common/ui/TForm.h"
#include "common/ui/TLabel.h"
#include "common/ui/TObject.h"
#include "common/ui/TProgressBar.h"

#include <string>

namespace ag {

/// A main window that runs download jobs: it implements ag::JobWindow over the controls that
/// a job uses and holds the job's stop flag. It builds the controls that both programs' main
/// windows share (CreateDownloadControls) and handles the About and Exit buttons; the derived
/// window places them, fills the edits with its example and adds what is its own. Every getter
/// reads its control afresh. The derived window owns the job: its DlButtonClick runs one.
class TDownloadForm : public TForm, public JobWindow {
public:
    using TForm::TForm;

    // The controls, created by CreateDownloadControls and owned by the form.
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* StatusLabel = nullptr;
    TEdit* AlbumEdit = nullptr;
    TButton* DlButton = nullptr;
    TButton* ExitButton = nullptr;
    TButton* AboutButton = nullptr;
    TProgressBar* FullProgressBar = nullptr;
    TEdit* mFolderEdit = nullptr;

    /// Runs one download job; its failures leave as exceptions (the layer's dispatch shows
    /// them). The Download button is idle again whenever it returns or throws.
    virtual void DlButtonClick(TObject* Sender) = 0;
    /// Shows the program's about box (AboutForm) modally; returns when it is closed. Does
    /// nothing while there is no about box.
    void AboutButtonClick(TObject* Sender);
    /// Closes the window, which ends the application once the running handler has returned.
    void ExitButtonClick(TObject* Sender);

    std::string AlbumText() const override;
    std::string FolderText() const override;
    void SetFolderText(const std::string& text) override;
    /// False unless the derived window has a skip option.
    bool SkipExisting() const override { return false; }
    void SetStatus(const std::string& text) override;
    void SetProgressPosition(int position) override;
    int ProgressPosition() const override;
    void SetProgressMax(int max) override;
    void SetButtonCaption(const std::string& caption) override;
    /// Binds the Download button to DlButtonClick or CancelClick.
    void SetButtonHandler(ButtonHandler handler) override;
    void ProcessMessages() override;
    /// The stop flag of the running job: false at creation, cleared by each job start, set by
    /// CancelClick.
    bool CancelRequested() const override { return cancelRequested_; }
    void SetCancelRequested(bool value) override { cancelRequested_ = value; }

    /// The user's pictures folder (the desktop's Pictures location, else "~/Pictures"), with
    /// no slash at the end.
    static std::string PicturesFolder();

protected:
    /// What sets one program's main window apart from the other's: where it stands, its
    /// height, the row of its buttons, its version and the example in its two edits.
    struct Placement {
        int clientHeight = 0;
        int left = 0;
        int top = 0;
        /// Top of the Download, About and Exit buttons.
        int buttonsTop = 0;
        /// Shown in the caption after "Tarnel Albumgrab ".
        std::string version;
        std::string albumExample;
        /// The folder edit holds PicturesFolder() + "/" + folderExample + "/".
        std::string folderExample;
    };

    /// Sets the window's caption, border, size and place, and creates the shared controls
    /// (tab order 0 to 5) with their captions, places and handlers. Called once, from the
    /// derived window's constructor.
    void CreateDownloadControls(const Placement& placement);

    /// The program's about box; nullptr while there is none.
    virtual TForm* AboutForm() const = 0;

    /// Bound to the Download button by the job while it runs: sets the stop flag, nothing else.
    void CancelClick(TObject* Sender);

private:
    bool cancelRequested_ = false;
};

} // namespace ag
