#include "common/core/JobProtocol.h"

#include "common/core/Exceptions.h"
#include "common/core/FileSystem.h"
#include "common/core/JobTexts.h"

namespace ag {

void StartJob(JobInputs& inputs, JobEvents& events) {
    events.JobStarted();
    events.StatusChanged(texts::kGettingAlbumInfo);
    inputs.ProcessMessages();
    events.RunningChanged(true);
}

void PrepareFolder(JobInputs& inputs) {
    const std::string text = inputs.FolderText();
    if (text.empty())
        throw EJobInputError(texts::kEmptyFolder);
    // The expansion goes into the edit itself: the job reads the folder text afresh for every
    // photo, so the text must name the real folder, and the user sees where photos go.
    std::string folder = ExpandHomeFolder(text);
    if (folder.back() != kPathDelimiter)
        folder += kPathDelimiter;
    if (folder != text)
        inputs.SetFolderText(folder);
    folder = inputs.FolderText();
    std::string reason;
    if (!DirectoryExists(folder) && !CreateDirectories(folder, reason)) {
        // The system says "File exists" or "Not a directory"; the user needs to know which
        // file stands in the way.
        const std::string file = FileInTheWay(folder);
        throw EFolderError(
            texts::FolderNotCreated(folder, file.empty() ? reason : texts::IsAFile(file)));
    }
    if (!DirectoryWritable(folder, reason))
        throw EFolderError(texts::FolderNotWritable(folder, reason));
}

} // namespace ag
