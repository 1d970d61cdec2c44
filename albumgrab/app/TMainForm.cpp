#include "albumgrab/app/TMainForm.h"

#include "albumgrab/AlbumJob.h"
#include "albumgrab/PatternMatcher.h"
#include "albumgrab/Program.h"
#include "albumgrab/app/TAboutBox.h"
#include "common/core/JobTexts.h"
#include "common/core/SiteBase.h"
#include "common/ui/StopSignalWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace albumgrab {

TMainForm* MainForm = nullptr;

namespace {

// The example in the two edits: one album of one user, which the user overwrites.
constexpr const char* kExampleLogin = "vasya";
constexpr const char* kExampleAlbum = "123456";

std::string PicturesFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/Pictures");
    return folder.toStdString();
}

} // namespace

TMainForm::TMainForm(QWidget* owner)
    : ag::TDownloadForm(owner), siteBase_(ag::SiteBaseFromEnvironment(kSiteBase)) {
    CreateControls();
    PrepareMatcher();
    // While a request waits the window takes its events, so it repaints and takes keys and
    // clicks; these are not the job's own pumps (ProcessMessages), which are the steps the
    // window shows. SIGTERM and SIGHUP reach a request through the abort check, and a pattern
    // scan, which takes no events, through its own check.
    Getter.SetPump([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
    Getter.SetAbortCheck(&ag::StopSignalWatch::Requested);
    SetMatchStopCheck(&ag::StopSignalWatch::Requested);
}

TMainForm::~TMainForm() = default;

void TMainForm::CreateControls() {
    using namespace ag;
    SetCaption(std::string("Tarnel Albumgrab ") + kVersion);
    SetBorderStyle(TFormBorderStyle::Single);
    SetBorderIcons(biSystemMenu | biMinimize);
    SetClientSize(320, 197);
    SetLeft(198);
    SetTop(100);
    SetPosition(TPosition::Designed);

    Label1 = new TLabel(this);
    Label1->SetBounds(8, 8, 98, 13);
    Label1->SetCaption("Ссылка на альбом:");

    Label2 = new TLabel(this);
    Label2->SetBounds(8, 56, 121, 13);
    Label2->SetCaption("Папка для фотографий:");

    StatusLabel = new TLabel(this);
    StatusLabel->SetBounds(8, 128, 203, 13);
    StatusLabel->SetCaption("Введите данные и нажмите \"Скачать\"...");

    AlbumEdit = new TEdit(this);
    AlbumEdit->SetBounds(8, 28, 305, 21);
    AlbumEdit->SetAnchors(akLeft | akTop | akRight);
    AlbumEdit->SetTabOrder(0);
    AlbumEdit->SetText(siteBase_ + "/users/" + kExampleLogin + "/" + kExampleAlbum + "/");

    DlButton = new TButton(this);
    DlButton->SetBounds(8, 165, 113, 25);
    DlButton->SetAnchors(akLeft | akRight | akBottom);
    DlButton->SetCaption(texts::kDownload);
    DlButton->SetTabOrder(1);
    DlButton->OnClick = BindEvent(this, &TMainForm::DlButtonClick);

    ExitButton = new TButton(this);
    ExitButton->SetBounds(240, 165, 75, 25);
    ExitButton->SetAnchors(akRight | akBottom);
    ExitButton->SetCaption("Выход");
    ExitButton->SetTabOrder(2);
    ExitButton->OnClick = BindEvent(this, &TMainForm::ExitButtonClick);

    AboutButton = new TButton(this);
    AboutButton->SetBounds(128, 165, 105, 25);
    AboutButton->SetAnchors(akRight | akBottom);
    AboutButton->SetCaption("О программе");
    AboutButton->SetTabOrder(3);
    AboutButton->OnClick = BindEvent(this, &TMainForm::AboutButtonClick);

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
    mFolderEdit->SetText(PicturesFolder() + "/" + kExampleLogin + "_" + kExampleAlbum + "/");

    CheckBox1 = new TCheckBox(this);
    CheckBox1->SetBounds(8, 144, 305, 17);
    CheckBox1->SetCaption("Не трогать уже скачанные файлы");
    CheckBox1->SetChecked(false);
    CheckBox1->SetTabOrder(6);
}

void TMainForm::DlButtonClick(ag::TObject*) {
    AlbumJob job(*this, Getter, siteBase_);
    (void)job.Run();
}

void TMainForm::AboutButtonClick(ag::TObject*) {
    if (AboutBox)
        (void)AboutBox->ShowModal();
}

void TMainForm::ExitButtonClick(ag::TObject*) {
    Close();
}

bool TMainForm::SkipExisting() const {
    return CheckBox1->Checked();
}

} // namespace albumgrab
