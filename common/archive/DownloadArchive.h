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
///     database that went away); EArchiveError::Unrecorded() names the files of the records
///     given to Record that it cannot say are stored.
/// After a failure the records it names are forgotten, and the archive can be used again.
class DownloadArchive {
public:
    virtual ~DownloadArchive() = default;

    /// The archive as the user may see it (ArchiveName of the text it was opened from).
    virtual const std::string& Name() const = 0;

    /// For each of `keys` (the photos of one album page, say), in their order, whether the
    /// archive holds a record of it. One call is one look-up in the store (one query of a
    /// database server), so a caller asks for a page's photos at once.
    virtual std::vector<bool> Contains(const std::vector<ArchiveKey>& keys) = 0;

    /// Records `record`. A store may return before the record is durable and confirm it later
    /// (a database server's answer, read at a later call): it is durable once confirmed, at the
    /// latest when Flush returns. A failure of an earlier record may surface here, at a later
    /// Contains or at Flush, naming its file. A kill -9 before the confirmation leaves the file
    /// without its record, which a rerun fetches again; never a record without its file, as the
    /// caller records only files in place. A key already held keeps its first record: no photo
    /// is recorded twice, whoever records it.
    virtual void Record(const ArchiveRecord& record) = 0;

    /// Returns once every record given so far is durable, or throws as the class says naming
    /// those that are not. Called at an album's end, before its exit status is told. A store
    /// that makes each record durable before Record returns (SQLite) has nothing to do.
    virtual void Flush() {}
};

} // namespace ag::archive
