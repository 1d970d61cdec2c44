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
/// a job uses, which the derived window creates and lays out, and holds the job's stop flag.
/// Every getter reads its control afresh. The derived window owns the job: its DlButtonClick
/// runs one.
class TDownloadForm : public TForm, public JobWindow {
public:
    using TForm::TForm;

    // The controls that a job talks to; created by the derived window, owned by the form.
    TLabel* StatusLabel = nullptr;
    TEdit* AlbumEdit = nullptr;
    TButton* DlButton = nullptr;
    TProgressBar* FullProgressBar = nullptr;
    TEdit* mFolderEdit = nullptr;

    /// Runs one download job; its failures leave as exceptions (the layer's dispatch shows
    /// them). The Download button is idle again whenever it returns or throws.
    virtual void DlButtonClick(TObject* Sender) = 0;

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

protected:
    /// Bound to the Download button by the job while it runs: sets the stop flag, nothing else.
    void CancelClick(TObject* Sender);

private:
    bool cancelRequested_ = false;
};

} // namespace ag
