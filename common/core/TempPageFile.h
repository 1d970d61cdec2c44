#pragma once

#include "ExitCleanup.h"

#include <memory>
#include <string>

class QTemporaryFile;

namespace ag {

/// The page file of one job: a private file (unique name, owner-only) in the user's temporary
/// folder (TMPDIR, else XDG_RUNTIME_DIR, else the system's), into which each album page is fetched
/// and from which it is read back. It exists from construction to destruction, so it is removed at
/// every end of the job; while it exists it is also in the ExitCleanup table, for a process
/// ended at once from a signal handler.
class TempPageFile {
public:
    /// Throws EFCreateError when no such file can be made.
    TempPageFile();
    ~TempPageFile();
    TempPageFile(const TempPageFile&) = delete;
    TempPageFile& operator=(const TempPageFile&) = delete;

    /// Absolute path of the file.
    const std::string& Path() const { return path_; }
    /// Removes the file now; later calls and the destructor do nothing more.
    void Remove();

private:
    std::unique_ptr<QTemporaryFile> file_;
    std::string path_;
    std::unique_ptr<ExitCleanup> cleanup_;
};

} // namespace ag
