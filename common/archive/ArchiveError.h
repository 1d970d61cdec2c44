#pragma once

#include "common/core/Exceptions.h"

#include <string>
#include <vector>

namespace ag::archive {

/// A download archive cannot be opened, or a look-up or a record in it failed. The front end
/// says so in the user's language from Problem(), Name() and Detail(); what() gives the same in
/// English: "download archive <name>: <problem>[: <detail>]".
class EArchiveError : public Exception {
public:
    enum class Problem {
        /// The file holds something other than a download archive: no SQLite database, a
        /// database of another program, a device. It was left as it was.
        NotAnArchive,
        /// The file is a damaged SQLite database. It was left as it was.
        Corrupt,
        /// The name is that of a folder.
        IsAFolder,
        /// It cannot be created, opened or written; Detail() gives the system's reason.
        CannotOpen,
        /// Another process held it for longer than the wait allows (ArchiveOptions::busyWait).
        Busy,
        /// A look-up or a record failed once it was open; Detail() gives the store's reason.
        Failed,
        /// The address names a kind of store that this build does not hold.
        Unsupported,
    };

    /// `name` is the archive as the user may see it (ArchiveName).
    EArchiveError(Problem problem, std::string name, std::string detail = {});

    Problem What() const { return problem_; }
    const std::string& Name() const { return name_; }
    const std::string& Detail() const { return detail_; }
    /// The file names of the photos given to Record whose records this failure leaves unsure
    /// (in their folder, not recorded as far as the store can say), in the order recorded.
    const std::vector<std::string>& Unrecorded() const { return unrecorded_; }
    void SetUnrecorded(std::vector<std::string> fileNames) { unrecorded_ = std::move(fileNames); }

private:
    Problem problem_;
    std::string name_;
    std::string detail_;
    std::vector<std::string> unrecorded_;
};

} // namespace ag::archive
