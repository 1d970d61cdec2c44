#pragma once

#include "common/archive/DownloadArchive.h"
#include "common/core/Limits.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace ag::archive {

/// How an archive waits for another process that holds it.
struct ArchiveOptions {
    /// The longest wait for the store, each time it is held by another process.
    std::chrono::milliseconds busyWait = limits::kArchiveWait;
    /// Asked every few milliseconds while the archive waits; true ends the wait at once with
    /// ag::EInterrupted. Empty: never.
    std::function<bool()> stopRequested;
};

/// The kinds of store a download archive may live in.
enum class ArchiveStore {
    SqliteFile, ///< a SQLite database file (SqliteArchive)
    PostgreSql, ///< a PostgreSQL database, named by its address
};

/// The store that the text of --download-archive names: an address whose scheme is
/// "postgresql://" or "postgres://" (in any case) names a PostgreSQL database, any other text
/// a file.
ArchiveStore StoreOf(const std::string& text);

/// The archive named by `text` as the user may see it: a file as it was given, an address with
/// its password replaced by "***".
std::string ArchiveName(const std::string& text);

/// Opens the archive that `text` names (StoreOf), creating it when it does not exist yet; a
/// file's name may start with "~/" for the home folder, and its missing parent folders are
/// created. Throws EArchiveError naming it (ArchiveName) when it cannot be used: NotAnArchive,
/// Corrupt, IsAFolder, CannotOpen, Busy (while another process sets it up), Unsupported (a
/// store this build does not hold); ag::EInterrupted as DownloadArchive says. A file that it
/// refuses is left as it was.
std::unique_ptr<DownloadArchive> OpenDownloadArchive(const std::string& text,
                                                     const ArchiveOptions& options);

} // namespace ag::archive
