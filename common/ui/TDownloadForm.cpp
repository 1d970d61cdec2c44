/*
 * Lets the user start, watch, cancel and abandon an album download from one window. A click on
 * DlButton stays inside DlButtonClick until AlbumRun returns or throws; the form itself gives the
 * job its inputs and takes its status, progress and lost photos. ProcessMessages dispatches
 * waiting events meanwhile, so other clicks run nested in the job. CreateDownloadControls and
 * SetJob must both run before the first click, since the handlers use the controls, getter_ and
 * makeLayout_ unchecked.
 */
#include "common/ui/TDownloadForm.h"

#include "common/core/AlbumRun.h"
#include "common/core/Exceptions.h"
#include "common/core/JobTexts.h"
#include "common/core/SiteBase.h"
#include "common/ui/StopSignalWatch.h"
#include "common/ui/TApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>

#include <utility>

namespace ag {

TDownloadForm::TDownloadForm(QWidget* parent)
    : TForm(parent), siteBaseVariable_(SiteBaseVariable()) {}

void TDownloadForm::CreateDownloadControls(const Placement& placement) {
    SetCaption(texts::ProgramTitle(placement.version));
    SetBorderStyle(TFormBorderStyle::Single);
    SetBorderIcons(biSystemMenu | biMinimize);
    SetClientSize(320, placement.clientHeight);
    SetLeft(placement.left);
    SetTop(placement.top);
    SetPosition(TPosition::Designed);

    Label1 = new TLabel(this);
    Label1->SetBounds(8, 8, 98, 13);
    Label1->SetCaption(texts::kAlbumLabel);

    Label2 = new TLabel(this);
    Label2->SetBounds(8, 56, 121, 13);
    Label2->SetCaption(texts::kFolderLabel);

    StatusLabel = new TLabel(this);
    StatusLabel->SetBounds(8, 128, 203, 13);
    StatusLabel->SetCaption(texts::kStartHint);

    AlbumEdit = new TEdit(this);
    AlbumEdit->SetBounds(8, 28, 305, 21);
    AlbumEdit->SetAnchors(akLeft | akTop | akRight);
    AlbumEdit->SetTabOrder(0);
    AlbumEdit->SetText(placement.albumExample);

    DlButton = new TButton(this);
    DlButton->SetBounds(8, placement.buttonsTop, 113, 25);
    // Takes up any extra width while the other two buttons only move, so the gaps stay at 7
    // pixels: 8 + 113 = 121 to 128, and 128 + 105 = 233 to 240.
    DlButton->SetAnchors(akLeft | akRight | akBottom);
    DlButton->SetCaption(texts::kDownload);
    DlButton->SetTabOrder(1);
    DlButton->OnClick = BindEvent(this, &TDownloadForm::DlButtonClick);

    ExitButton = new TButton(this);
    ExitButton->SetBounds(240, placement.buttonsTop, 75, 25);
    ExitButton->SetAnchors(akRight | akBottom);
    ExitButton->SetCaption(texts::kExit);
    ExitButton->SetTabOrder(2);
    ExitButton->OnClick = BindEvent(this, &TDownloadForm::ExitButtonClick);

    AboutButton = new TButton(this);
    AboutButton->SetBounds(128, placement.buttonsTop, 105, 25);
    AboutButton->SetAnchors(akRight | akBottom);
    AboutButton->SetCaption(texts::kAbout);
    AboutButton->SetTabOrder(3);
    AboutButton->OnClick = BindEvent(this, &TDownloadForm::AboutButtonClick);

    FullProgressBar = new TProgressBar(this);
    FullProgressBar->SetBounds(8, 104, 305, 17);
    FullProgressBar->SetMin(0);
    FullProgressBar->SetMax(100);
    FullProgressBar->SetPosition(0);
    FullProgressBar->SetSmooth(true);
    FullProgressBar->SetStep(1);
    FullProgressBar->SetTabOrder(4);

    mFolderEdit = new TEdit(this);
    mFolderEdit->SetBounds(8, 76, 305, 21);
    mFolderEdit->SetAnchors(akLeft | akTop | akRight);
    mFolderEdit->SetTabOrder(5);
    mFolderEdit->SetText(PicturesFolder() + "/" + placement.folderExample + "/");
}

void TDownloadForm::SetJob(
    AlbumRequests& getter,
    std::function<std::unique_ptr<PageLayout>(const JobInputs& inputs)> makeLayout) {
    // Only the address is kept, so the getter must outlive every job of this form.
    getter_ = &getter;
    makeLayout_ = std::move(makeLayout);
}

std::string TDownloadForm::PicturesFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/Pictures");
    return folder.toStdString();
}

void TDownloadForm::DlButtonClick(TObject*) {
    // A job may start inside another one's first pump (a click queued before it): each keeps
    // its own tally, and the outer one's is current again once the inner one ends.
    struct CurrentTally {
        LostPhotos*& current;
        LostPhotos* const outer;
        ~CurrentTally() { current = outer; }
    };
    LostPhotos lost;
    // The old pointer goes to outer as lost_ turns to this job's tally. Declared after lost, this
    // is destroyed first, on a throw too, so lost_ is never left pointing to a dead tally.
    const CurrentTally tally{lost_, std::exchange(lost_, &lost)};
    JobResult result;
    try {
        // A variable that is set but yields no site base fails the job before a layout is made; an
        // unset one goes to Run as it is.
        if (siteBaseVariable_ && !SiteBaseOf(*siteBaseVariable_))
            throw EJobInputError(texts::kBadSiteBaseVariable);
        const std::unique_ptr<PageLayout> layout = makeLayout_(*this);
        result = AlbumRun(*this, *this, *layout, *getter_).Run(siteBaseVariable_);
        // Thrown inside the try so that an album without photos ends as other failures do: status
        // line first, then the rethrow.
        if (result.end == JobResult::End::NoPhotoCount ||
            result.end == JobResult::End::NoPhotoLinks)
            throw EEmptyAlbum(result.message);
    } catch (const EInterrupted&) {
        // Exit abandoned the job: the program is ending, there is nothing left to say.
        if (Application && Application->Terminated())
            return;
        // Reached, for one, when a stop signal came but Terminate has not run yet; HandleException
        // then shows nothing and calls Terminate.
        throw;
    } catch (const std::exception& failure) {
        // The status line still names the failure once the message box is closed; the rethrow
        // reaches HandleException through DispatchEvent and skips ShowLostPhotos.
        StatusChanged(texts::ErrorStatus(failure.what()));
        throw;
    }
    ShowLostPhotos(result, lost);
}

void TDownloadForm::ShowLostPhotos(const JobResult& result, const LostPhotos& lost) {
    // The window says nothing of the photos past the ceiling: the status never counted them.
    const int notStored = result.TakenNotStored();
    if (notStored == 0 || AbandonRequested())
        return;
    std::string details;
    for (const std::string& line : lost.lines)
        details += line + "\n";
    const QString title = QString::fromStdString(Application ? Application->Title() : Caption());
    QMessageBox box(QMessageBox::Warning, title,
                    QString::fromStdString(
                        texts::LostPhotosSummary(result.downloaded, result.skipped, notStored)),
                    QMessageBox::Ok, this);
    box.setDetailedText(QString::fromStdString(details));
    (void)box.exec();
}

// Gathers lines instead of showing them, so that many failures end in one box. A report made while
// no job runs has no tally and is dropped.
void TDownloadForm::PhotoFailed(int number, const std::string& fileName, const std::string& reason,
                                const std::string& address, const std::string& lastAddress) {
    if (!lost_)
        return;
    lost_->lines.push_back(texts::PhotoNotStored(number, fileName, reason, address, lastAddress));
}

void TDownloadForm::PhotosNotFound(int declared, int found) {
    if (!lost_)
        return;
    lost_->lines.push_back(texts::PhotosNotFound(declared, found));
}

// A cancel does not count here: it concerns the job alone, while these two end the program.
bool TDownloadForm::AbandonRequested() const {
    return StopSignalWatch::Requested() || (Application && Application->Terminated());
}

std::string TDownloadForm::ExampleSite(const std::string& example) const {
    return SiteBaseOf(siteBaseVariable_.value_or("")).value_or(example);
}

// During a job this runs inside the job's pump, so the job stands still until the box is closed.
void TDownloadForm::AboutButtonClick(TObject*) {
    if (TForm* about = AboutForm())
        (void)about->ShowModal();
}

void TDownloadForm::ExitButtonClick(TObject*) {
    Close();
}

std::string TDownloadForm::AlbumText() const {
    return TrimBlanks(AlbumEdit->Text());
}

std::string TDownloadForm::FolderText() const {
    return mFolderEdit->Text();
}

void TDownloadForm::SetFolderText(const std::string& text) {
    mFolderEdit->SetText(text);
}

void TDownloadForm::JobStarted() {
    FullProgressBar->SetPosition(0);
}

void TDownloadForm::StatusChanged(const std::string& text) {
    StatusLabel->SetCaption(text);
}

void TDownloadForm::PhaseStarted(int steps) {
    // Back to 0 before the maximum changes, so that the old position never exceeds the new range:
    // after 40 of 40, a phase of 12 steps starts at 0 of 12.
    FullProgressBar->SetPosition(0);
    FullProgressBar->SetMax(steps);
}

void TDownloadForm::StepDone() {
    FullProgressBar->SetPosition(FullProgressBar->Position() + 1);
}

void TDownloadForm::RunningChanged(bool running) {
    if (running)
        cancelRequested_ = false;
    DlButton->SetCaption(running ? texts::kCancel : texts::kDownload);
    // DlButtonClick may still be running here; TButton calls a copy of OnClick, so rebinding does
    // not destroy the handler in use.
    DlButton->OnClick = running ? BindEvent(this, &TDownloadForm::CancelClick)
                                : BindEvent(this, &TDownloadForm::DlButtonClick);
}

void TDownloadForm::ProcessMessages() {
    if (Application)
        Application->ProcessMessages();
    else
        QCoreApplication::processEvents();
    // The application's own pump throws for a stop signal only; this check adds the case where
    // Terminate ran during the pump, as after Exit.
    if (AbandonRequested())
        throw EInterrupted();
}

// Only sets the flag. ProcessMessages does not look at it, so a cancel does not throw out of the
// pump as Exit does.
void TDownloadForm::CancelClick(TObject*) {
    cancelRequested_ = true;
}

} // namespace ag
