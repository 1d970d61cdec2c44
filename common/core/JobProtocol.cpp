#include "JobProtocol.h"

#include "Exceptions.h"
#include "FileSystem.h"
#include "JobTexts.h"

namespace ag {

void StartJob(JobWindow& window) {
    window.SetProgressPosition(0);
    window.SetStatus(texts::kGettingAlbumInfo);
    window.ProcessMessages();
    window.SetCancelRequested(false);
    window.SetButtonCaption(texts::kCancel);
    window.SetButtonHandler(JobWindow::ButtonHandler::Cancel);
}

void PrepareFolder(JobWindow& window) {
    std::string folder = window.FolderText();
    if (folder.empty())
        throw EJobInputError(texts::kEmptyFolder);
    if (folder.back() != kPathDelimiter) {
        folder += kPathDelimiter;
        window.SetFolderText(folder);
    }
    folder = window.FolderText();
    if (!DirectoryExists(folder))
        (void)CreateDirectoryLevel(folder);
}

IdleButtonOnExit::~IdleButtonOnExit() {
    window_.SetButtonCaption(texts::kDownload);
    window_.SetButtonHandler(JobWindow::ButtonHandler::Download);
}

} // namespace ag
