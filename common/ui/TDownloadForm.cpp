#include "common/ui/TDownloadForm.h"

#include "common/core/JobTexts.h"
#include "common/ui/TApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace ag {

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

std::string TDownloadForm::PicturesFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/Pictures");
    return folder.toStdString();
}

void TDownloadForm::AboutButtonClick(TObject*) {
    if (TForm* about = AboutForm())
        (void)about->ShowModal();
}

void TDownloadForm::ExitButtonClick(TObject*) {
    Close();
}

std::string TDownloadForm::AlbumText() const {
    return AlbumEdit->Text();
}

std::string TDownloadForm::FolderText() const {
    return mFolderEdit->Text();
}

void TDownloadForm::SetFolderText(const std::string& text) {
    mFolderEdit->SetText(text);
}

void TDownloadForm::SetStatus(const std::string& text) {
    StatusLabel->SetCaption(text);
}

void TDownloadForm::SetProgressPosition(int position) {
    FullProgressBar->SetPosition(position);
}

int TDownloadForm::ProgressPosition() const {
    return FullProgressBar->Position();
}

void TDownloadForm::SetProgressMax(int max) {
    FullProgressBar->SetMax(max);
}

void TDownloadForm::SetButtonCaption(const std::string& caption) {
    DlButton->SetCaption(caption);
}

void TDownloadForm::SetButtonHandler(ButtonHandler handler) {
    DlButton->OnClick = handler == ButtonHandler::Cancel
                            ? BindEvent(this, &TDownloadForm::CancelClick)
                            : BindEvent(this, &TDownloadForm::DlButtonClick);
}

void TDownloadForm::ProcessMessages() {
    if (Application)
        Application->ProcessMessages();
    else
        QCoreApplication::processEvents();
}

void TDownloadForm::CancelClick(TObject*) {
    cancelRequested_ = true;
}

} // namespace ag
