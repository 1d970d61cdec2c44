#include "common/ui/TDownloadForm.h"

#include "common/ui/TApplication.h"

#include <QCoreApplication>

namespace ag {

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
