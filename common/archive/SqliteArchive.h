#pragma once

#include "common/archive/ArchiveError.h"
#include "common/archive/DownloadArchive.h"
#include "common/archive/OpenDownloadArchive.h"

#include <chrono>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace ag::archive {

/// A download archive in a SQLite database file (libsqlite3), shared safely by processes that
/// run at once: write-ahead logging with synchronous=NORMAL, so that a record is whole once
/// Record returns, a kill -9 at any moment loses at most the record under way and readers never
/// wait for a writer; one table `photos` keyed by the photo's ArchiveKey; the database marked
/// as an archive by its application id, so that no other program's database is taken for one.
/// A wait for a writer of another process polls ArchiveOptions::stopRequested every 10 ms.
class SqliteArchive final : public DownloadArchive {
public:
    /// The application id (PRAGMA application_id) of an archive: "AGar".
    static constexpr int kApplicationId = 0x41476172;

    /// Opens the archive at `path` ("~/" for the home folder), creating the file and its
    /// missing parent folders when it does not exist. An existing file is read before it is
    /// written: one that is no SQLite database or is a database of another program
    /// (NotAnArchive), one that is damaged (Corrupt, by the header and a quick check), a folder
    /// (IsAFolder), and one that cannot be written or whose folder cannot take the log beside it
    /// (CannotOpen) are left as they were. An empty file is taken as a new archive. Throws
    /// EArchiveError naming `path` as given.
    SqliteArchive(const std::string& path, const ArchiveOptions& options);
    ~SqliteArchive() override;
    SqliteArchive(const SqliteArchive&) = delete;
    SqliteArchive& operator=(const SqliteArchive&) = delete;

    const std::string& Name() const override { return name_; }
    /// One read transaction over all `keys`, through one prepared query.
    std::vector<bool> Contains(const std::vector<ArchiveKey>& keys) override;
    void Record(const ArchiveRecord& record) override;

private:
    /// Refuses what must not be opened as an archive, before SQLite sees the file; creates the
    /// missing parent folders.
    void CheckFile(const std::string& path) const;
    /// SetUp, tried again while another process holds the file, for at most the wait.
    void SetUpInTime();
    /// The schema, made when missing, the marks checked, the log mode set.
    void SetUp();
    /// Runs `sql` (no rows wanted); throws as Fail.
    void Execute(const char* sql);
    /// One text or number that `sql` gives in its first row; throws as Fail.
    std::string Single(const std::string& sql);
    /// Throws for SQLite's `code`: EInterrupted when the stop check ended a wait, Busy when the
    /// wait ran out, Corrupt or NotAnArchive for a damaged database, else `problem` with
    /// SQLite's message.
    [[noreturn]] void Fail(int code, EArchiveError::Problem problem) const;
    static int OnBusy(void* self, int count);

    std::string name_;
    ArchiveOptions options_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* lookUp_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    std::chrono::steady_clock::time_point waitStart_;
    bool stopped_ = false;
};

} // namespace ag::archive
