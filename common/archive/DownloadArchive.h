#pragma once

#include "common/archive/ArchiveKey.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace ag::archive {

/// One photo whose file is complete in its album's folder, as an archive records it.
struct ArchiveRecord {
    ArchiveKey key;
    /// The album's address as anybody may see it: its password already replaced by "***"
    /// (ag::WithoutPassword). The archive writes it as it is given.
    std::string album;
    /// The photo's file name in the folder, with its extension, UTF-8.
    std::string fileName;
    /// The file's size.
    std::uint64_t bytes = 0;
    /// When the file was stored (or found in place).
    std::chrono::system_clock::time_point stored;
};

/// The photos stored so far by every run that used the same archive, in one process or in
/// several at once. Opened by OpenDownloadArchive; one thread uses it.
///
/// Failures, the same for every store:
///   - EArchiveError(Busy) when another process holds the store for longer than
///     ArchiveOptions::busyWait;
///   - ag::EInterrupted when ArchiveOptions::stopRequested says so while it waits;
///   - EArchiveError(Failed) with the store's reason for any other failure (a disk full, a
///     database that went away).
/// After a failure nothing of the call has been stored, and the archive can be used again.
class DownloadArchive {
public:
    virtual ~DownloadArchive() = default;

    /// The archive as the user may see it (ArchiveName of the text it was opened from).
    virtual const std::string& Name() const = 0;

    /// For each of `keys` (the photos of one album page, say), in their order, whether the
    /// archive holds a record of it. One call is one look-up in the store (one query of a
    /// database server), so a caller asks for a page's photos at once.
    virtual std::vector<bool> Contains(const std::vector<ArchiveKey>& keys) = 0;

    /// Records `record` durably before it returns (a kill -9 of the process afterwards keeps
    /// it). A key already held keeps its first record: no photo is recorded twice, whoever
    /// records it.
    virtual void Record(const ArchiveRecord& record) = 0;
};

} // namespace ag::archive
