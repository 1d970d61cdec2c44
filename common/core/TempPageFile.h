#pragma once

#include "common/core/ExitCleanup.h"

#include <memory>
#include <string>

namespace ag {

/// The page file of one job: a private file (unique name, owner-only) in the user's temporary
/// folder, into which each album page is fetched and from which it is read back. It exists from
/// construction to destruction, so it is removed at every end of the job; while it exists it is
/// also in the ExitCleanup table, for a process ended at once from a signal handler.
///
/// The folder is TMPDIR when it is set and not empty, else /tmp; the file is made there or
/// nowhere.
class TempPageFile {
public:
    /// Throws EFCreateError when the file cannot be made in that folder (missing, not a
    /// folder, not writable); its message names the file's template in that folder: "Cannot
    /// create file <folder>/albumgrab-page-XXXXXX.tmp".
    TempPageFile();
    ~TempPageFile();
    TempPageFile(const TempPageFile&) = delete;
    TempPageFile& operator=(const TempPageFile&) = delete;

    /// Absolute path of the file.
    const std::string& Path() const { return path_; }
    /// Removes the file now; later calls and the destructor do nothing more.
    void Remove();

private:
    std::string path_;
    std::unique_ptr<ExitCleanup> cleanup_;
};

} // namespace ag
