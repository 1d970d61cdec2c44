#include "common/archive/SqliteArchive.h"

#include "common/archive/ArchiveError.h"
#include "common/core/Exceptions.h"
#include "common/core/FileSystem.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace ag::archive {

namespace {

using Problem = EArchiveError::Problem;

/// The first bytes of every SQLite database file.
constexpr char kSqliteHeader[] = "SQLite format 3";

/// The parts of the schema, made in one transaction by the first process that opens the file.
constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS photos ("
                                " layout TEXT NOT NULL,"
                                " host TEXT NOT NULL,"
                                " path TEXT NOT NULL,"
                                " album TEXT NOT NULL,"
                                " file TEXT NOT NULL,"
                                " bytes INTEGER NOT NULL,"
                                " stored TEXT NOT NULL,"
                                " PRIMARY KEY (layout, host, path)"
                                ") WITHOUT ROWID";

/// "archive" for a database marked as an archive, "empty" for one that holds nothing yet,
/// "other" for any other, in one statement so that both are read in one snapshot.
const std::string kMarks =
    "SELECT CASE WHEN (SELECT application_id FROM pragma_application_id) = " +
    std::to_string(SqliteArchive::kApplicationId) +
    " THEN 'archive' WHEN (SELECT count(*) FROM sqlite_master) = 0 THEN "
    "'empty' ELSE 'other' END";

/// How long one nap of a wait for another process lasts: the stop check is asked between them.
constexpr std::chrono::milliseconds kWaitSlice{10};

/// The folder that holds the file at `path` ("." for a bare name).
std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

/// Whether the file at `path` starts with SQLite's header; false too when it cannot be read.
bool HasSqliteHeader(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char head[sizeof kSqliteHeader] = {};
    const ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    return got == static_cast<ssize_t>(sizeof head) &&
           std::memcmp(head, kSqliteHeader, sizeof head) == 0;
}

/// `when` in UTC as ISO 8601 to the second: "2027-01-04T13:55:00Z".
std::string IsoTime(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

/// A prepared query, finalized at scope exit.
struct Query {
    sqlite3_stmt* statement = nullptr;
    ~Query() { sqlite3_finalize(statement); }
};

} // namespace

SqliteArchive::SqliteArchive(const std::string& path, const ArchiveOptions& options)
    : name_(path), options_(options) {
    const std::string file = ExpandHomeFolder(path);
    CheckFile(file);
    const int opened =
        sqlite3_open_v2(file.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
        const int error = db_ ? sqlite3_system_errno(db_) : 0;
        const std::string reason = error != 0
                                       ? std::strerror(error)
                                       : (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(opened));
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw EArchiveError(Problem::CannotOpen, name_, reason);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_handler(db_, &SqliteArchive::OnBusy, this);
    try {
        if (sqlite3_db_readonly(db_, "main") == 1)
            throw EArchiveError(Problem::CannotOpen, name_, std::strerror(EACCES));
        SetUpInTime();
    } catch (...) {
        sqlite3_finalize(lookUp_);
        sqlite3_finalize(insert_);
        sqlite3_close_v2(db_);
        throw;
    }
}

SqliteArchive::~SqliteArchive() {
    sqlite3_finalize(lookUp_);
    sqlite3_finalize(insert_);
    sqlite3_close_v2(db_);
}

void SqliteArchive::CheckFile(const std::string& path) const {
    if (path.empty())
        throw EArchiveError(Problem::CannotOpen, name_, std::strerror(ENOENT));
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            throw EArchiveError(Problem::IsAFolder, name_);
        if (!S_ISREG(status.st_mode) || (status.st_size > 0 && !HasSqliteHeader(path)))
            throw EArchiveError(Problem::NotAnArchive, name_);
        if (::access(path.c_str(), R_OK | W_OK) != 0)
            throw EArchiveError(Problem::CannotOpen, name_, std::strerror(errno));
    } else if (errno == ENOENT) {
        std::string reason;
        if (!DirectoryExists(FolderOf(path)) && !CreateDirectories(FolderOf(path), reason))
            throw EArchiveError(Problem::CannotOpen, name_, reason);
    } else {
        throw EArchiveError(Problem::CannotOpen, name_, std::strerror(errno));
    }
    // The log and its index live beside the database, even when the database itself exists.
    std::string reason;
    if (!DirectoryWritable(FolderOf(path), reason))
        throw EArchiveError(Problem::CannotOpen, name_, reason);
}

void SqliteArchive::SetUpInTime() {
    // Before the log is on, two processes that both read the file and then want to write it
    // are told at once, without a wait, that the other holds it (SQLite's way out of their
    // deadlock): the whole set-up is tried again, within the same wait.
    const auto deadline = std::chrono::steady_clock::now() + options_.busyWait;
    for (;;) {
        try {
            SetUp();
            return;
        } catch (const EArchiveError& failure) {
            if (failure.What() != Problem::Busy || std::chrono::steady_clock::now() >= deadline)
                throw;
        }
        if (options_.stopRequested && options_.stopRequested())
            throw EInterrupted();
        std::this_thread::sleep_for(kWaitSlice);
    }
}

void SqliteArchive::SetUp() {
    // Everything is read before anything is written, so that a file refused stays as it was.
    if (const std::string check = Single("PRAGMA quick_check"); check != "ok")
        throw EArchiveError(Problem::Corrupt, name_, check);
    // The marks are read in one snapshot: another process may be making the schema meanwhile.
    const std::string marks = Single(kMarks);
    if (marks == "other")
        throw EArchiveError(Problem::NotAnArchive, name_);
    if (const std::string mode = Single("PRAGMA journal_mode=WAL"); mode != "wal")
        throw EArchiveError(Problem::CannotOpen, name_, "journal mode " + mode);
    Execute("PRAGMA synchronous=NORMAL");
    if (marks == "empty") {
        // The write lock orders the processes that set up the same new file at once: the first
        // makes the schema, the others find it made. An archive set up already is opened
        // without it, so that a writer of another process does not hold up the opening.
        Execute("BEGIN IMMEDIATE");
        try {
            const std::string locked = Single(kMarks);
            if (locked == "other")
                throw EArchiveError(Problem::NotAnArchive, name_);
            if (locked == "empty") {
                Execute(kSchema);
                Execute(("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str());
                Execute("PRAGMA user_version=1");
            }
            Execute("COMMIT");
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
    const auto prepare = [this](const char* sql, sqlite3_stmt** statement) {
        if (const int code =
                sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
            code != SQLITE_OK)
            Fail(code, Problem::Failed);
    };
    prepare("SELECT 1 FROM photos WHERE layout = ?1 AND host = ?2 AND path = ?3", &lookUp_);
    prepare("INSERT OR IGNORE INTO photos (layout, host, path, album, file, bytes, stored)"
            " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
            &insert_);
}

std::vector<bool> SqliteArchive::Contains(const std::vector<ArchiveKey>& keys) {
    stopped_ = false;
    std::vector<bool> known(keys.size(), false);
    if (keys.empty())
        return known;
    // One snapshot for the whole batch, and one lock taken for it instead of one a key.
    Execute("BEGIN");
    for (std::size_t i = 0; i < keys.size(); ++i) {
        sqlite3_bind_text(lookUp_, 1, keys[i].Layout().c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(lookUp_, 2, keys[i].Host().c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(lookUp_, 3, keys[i].PathAndQuery().c_str(), -1, SQLITE_STATIC);
        const int code = sqlite3_step(lookUp_);
        sqlite3_reset(lookUp_);
        if (code == SQLITE_ROW) {
            known[i] = true;
        } else if (code != SQLITE_DONE) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            Fail(code, Problem::Failed);
        }
    }
    sqlite3_clear_bindings(lookUp_);
    Execute("COMMIT");
    return known;
}

void SqliteArchive::Record(const ArchiveRecord& record) {
    stopped_ = false;
    const std::string stored = IsoTime(record.stored);
    sqlite3_bind_text(insert_, 1, record.key.Layout().c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(insert_, 2, record.key.Host().c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(insert_, 3, record.key.PathAndQuery().c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(insert_, 4, record.album.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(insert_, 5, record.fileName.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int64(insert_, 6, static_cast<sqlite3_int64>(record.bytes));
    sqlite3_bind_text(insert_, 7, stored.c_str(), -1, SQLITE_STATIC);
    const int code = sqlite3_step(insert_);
    sqlite3_reset(insert_);
    sqlite3_clear_bindings(insert_);
    if (code != SQLITE_DONE)
        Fail(code, Problem::Failed);
}

void SqliteArchive::Execute(const char* sql) {
    if (const int code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); code != SQLITE_OK)
        Fail(code, Problem::Failed);
}

std::string SqliteArchive::Single(const std::string& sql) {
    Query query;
    int code = sqlite3_prepare_v2(db_, sql.c_str(), -1, &query.statement, nullptr);
    if (code == SQLITE_OK)
        code = sqlite3_step(query.statement);
    if (code != SQLITE_ROW)
        Fail(code, Problem::Failed);
    const unsigned char* text = sqlite3_column_text(query.statement, 0);
    return text ? reinterpret_cast<const char*>(text) : "";
}

void SqliteArchive::Fail(int code, Problem problem) const {
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        if (stopped_)
            throw EInterrupted();
        throw EArchiveError(Problem::Busy, name_);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        throw EArchiveError(Problem::Corrupt, name_, sqlite3_errstr(code));
    default:
        throw EArchiveError(problem, name_, sqlite3_errmsg(db_));
    }
}

int SqliteArchive::OnBusy(void* self, int count) {
    auto& archive = *static_cast<SqliteArchive*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (count == 0)
        archive.waitStart_ = now;
    if (archive.options_.stopRequested && archive.options_.stopRequested()) {
        archive.stopped_ = true;
        return 0;
    }
    const auto left = archive.options_.busyWait - (now - archive.waitStart_);
    if (left <= std::chrono::steady_clock::duration::zero())
        return 0;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kWaitSlice, left));
    return 1;
}

} // namespace ag::archive
