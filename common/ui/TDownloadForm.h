#pragma once

#include "common/core/AlbumRequests.h"
#include "common/core/JobResult.h"
#include "common/core/JobWindow.h"
#include "common/core/PageLayout.h"
#include "common/ui/TButton.h"
#include "common/ui/TEdit.h"
#include "common/ui/TForm.h"
#include "common/ui/TLabel.h"
#include "common/ui/TObject.h"
#include "common/ui/TProgressBar.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ag {

/// A main window that runs download jobs: it implements ag::JobWindow over the controls that
/// a job uses and holds the job's stop flag. It builds the controls that both programs' main
/// windows share (CreateDownloadControls) and handles the Download, About and Exit buttons; the
/// derived window places them, fills the edits with its example, adds what is its own and gives
/// what its program's jobs run on (SetJob). Every getter reads its control afresh.
///
/// Around every job it says what the job could not do: a failure that ends the job leaves
/// "Ошибка: " and the failure's first line in the status line before it goes on to the
/// exception display; an album page without a photo count or link is such a failure
/// (EEmptyAlbum); a job that ends with photos not stored opens a warning box that counts and
/// lists them. Exit or the close box during a job abandons it at once (as a stop signal does):
/// the request under way is given up, nothing partial is left, and the program ends.
class TDownloadForm : public TForm, public JobWindow {
public:
    /// Reads ALBUMGRAB_SITE_BASE once, for every job of the window.
    explicit TDownloadForm(QWidget* parent = nullptr);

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

    /// Runs one download job (AlbumRun on the program's layout and requests, SetJob, with the
    /// window's site base: ALBUMGRAB_SITE_BASE when set, else the album's own); its failures
    /// leave as exceptions (the layer's dispatch
    /// shows them) once the status line says "Ошибка: ...". The Download button is idle again
    /// whenever it returns or throws. A job abandoned by Exit ends silently.
    void DlButtonClick(TObject* Sender);
    /// Shows the program's about box (AboutForm) modally; returns when it is closed. Does
    /// nothing while there is no about box.
    void AboutButtonClick(TObject* Sender);
    /// Closes the window, which ends the application once the running handler has returned.
    void ExitButtonClick(TObject* Sender);

    /// The album edit's text without the blanks around it.
    std::string AlbumText() const override;
    std::string FolderText() const override;
    void SetFolderText(const std::string& text) override;
    /// False unless the derived window has a skip option.
    bool SkipExisting() const override { return false; }
    /// Dispatches the waiting events; throws EInterrupted once the job is to be abandoned
    /// (AbandonRequested), so that it ends there.
    void ProcessMessages() override;
    /// The stop flag of the running job: false at creation, cleared as each job starts
    /// running, set by CancelClick.
    bool CancelRequested() const override { return cancelRequested_; }

    void JobStarted() override;
    void StatusChanged(const std::string& text) override;
    void PhaseStarted(int steps) override;
    void StepDone() override;
    /// Running: the stop flag cleared, the Download button turned into "Отменить" bound to
    /// CancelClick; idle: "Скачать" bound to DlButtonClick again.
    void RunningChanged(bool running) override;

    /// Remembered for the job's warning box.
    void PhotoFailed(int number, const std::string& fileName, const std::string& reason,
                     const std::string& address, const std::string& lastAddress) override;
    void PhotosNotFound(int declared, int found) override;

    /// True once a running job is to be abandoned where it stands: the application was told
    /// to end (Exit, the close box) or a stop signal came (StopSignalWatch).
    bool AbandonRequested() const override;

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

    /// The site of the album edit's example: ALBUMGRAB_SITE_BASE when it names one, else
    /// `example`.
    std::string ExampleSite(const std::string& example) const;

    /// What every job of the window runs on, from the derived window's constructor: the
    /// program's requests (its Getter, which must outlive every job) and the maker of its page
    /// layout (its description's), one layout a job.
    void SetJob(AlbumRequests& getter,
                std::function<std::unique_ptr<PageLayout>(const JobInputs& inputs)> makeLayout);

    /// Bound to the Download button by the job while it runs: sets the stop flag, nothing else.
    void CancelClick(TObject* Sender);

private:
    /// What one job could not store, for its warning box: one line per photo not stored (and
    /// one for the photos the pages did not give), as the command line prints them.
    struct LostPhotos {
        std::vector<std::string> lines;
    };

    /// Opens the warning box for a job that ended with `result` and lost the photos in `lost`;
    /// returns when it is closed. Does nothing when nothing was lost.
    void ShowLostPhotos(const JobResult& result, const LostPhotos& lost);

    AlbumRequests* getter_ = nullptr;
    std::function<std::unique_ptr<PageLayout>(const JobInputs& inputs)> makeLayout_;
    bool cancelRequested_ = false;
    /// ALBUMGRAB_SITE_BASE as set when the window was made; nothing when unset.
    std::optional<std::string> siteBaseVariable_;
    /// The tally of the innermost running job; nullptr when none runs.
    LostPhotos* lost_ = nullptr;
};

} // namespace ag
