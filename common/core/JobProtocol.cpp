#include "common/core/JobProtocol.h"

#include "common/core/Exceptions.h"
#include "common/core/FileSystem.h"
#include "common/core/JobTexts.h"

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
    const std::string text = window.FolderText();
    if (text.empty())
        throw EJobInputError(texts::kEmptyFolder);
    // The expansion goes into the edit itself: the job reads the folder text afresh for every
    // photo, so the text must name the real folder, and the user sees where photos go.
    std::string folder = ExpandHomeFolder(text);
    if (folder.back() != kPathDelimiter)
        folder += kPathDelimiter;
    if (folder != text)
        window.SetFolderText(folder);
    folder = window.FolderText();
    std::string reason;
    if (!DirectoryExists(folder) && !CreateDirectories(folder, reason))
        throw EFolderError(texts::FolderNotCreated(folder, reason));
    if (!DirectoryWritable(folder, reason))
        throw EFolderError(texts::FolderNotWritable(folder, reason));
}

IdleButtonOnExit::~IdleButtonOnExit() {
    window_.SetButtonCaption(texts::kDownload);
    window_.SetButtonHandler(JobWindow::ButtonHandler::Download);
}

} // namespace ag
