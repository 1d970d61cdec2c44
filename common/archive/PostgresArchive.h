#pragma once

#include "common/archive/ArchiveError.h"
#include "common/archive/DownloadArchive.h"
#include "common/archive/OpenDownloadArchive.h"
#include "common/archive/PgConnection.h"

#include <memory>
#include <string>
#include <vector>

namespace ag::archive {

/// A download archive in a PostgreSQL database (libpq), shared by runs on many machines at
/// once: one table, kTable, keyed by the photo's ArchiveKey, made when missing under an
/// advisory lock so that runs that start at once on an empty database do not clash; records
/// added with INSERT ... ON CONFLICT DO NOTHING, each committed before Record returns; a page's
/// photos looked up in one query. A connection lost in the middle is made again once per loss,
/// and the call that saw the loss is run again on it (a look-up and a record may both run
/// twice: the second changes nothing). A text that is not valid UTF-8, or holds a NUL, is kept
/// with its bytes outside printable ASCII percent-encoded (a server's text holds neither): the
/// key of an address with such bytes is that of the same address percent-encoded.
/// ArchiveOptions::busyWait has no part here: a run waits for another one's set-up lock at most
/// ArchiveOptions::queryTimeout, the server's statement timeout.
class PostgresArchive final : public DownloadArchive {
public:
    /// The table, in the schema that the connection's search_path gives first ("public"):
    /// layout, host, path (text, the key), album, file (text), bytes (bigint), stored
    /// (timestamptz).
    static constexpr const char* kTable = "albumgrab_photos";

    /// Connects to the database at `address` ("postgresql://..." or "postgres://...", handed to
    /// libpq as it stands) and makes the table when missing. Throws EArchiveError naming the
    /// address without its password (ArchiveName): CannotOpen, with host, port, database and
    /// libpq's reason, when no connection stands, the login is refused, or the table cannot be
    /// made, read or written to; NotAnArchive when a table of that name holds other columns;
    /// ag::EInterrupted as DownloadArchive says.
    PostgresArchive(const std::string& address, const ArchiveOptions& options);
    ~PostgresArchive() override;

    const std::string& Name() const override { return name_; }
    std::vector<bool> Contains(const std::vector<ArchiveKey>& keys) override;
    void Record(const ArchiveRecord& record) override;

private:
    /// Connects and sets the session up (statement timeout, table, rights); throws as the
    /// constructor says.
    void Open();
    /// Runs the query as PgConnection::Run does, once again on a new connection when the
    /// connection was lost; throws EArchiveError(Failed) naming where the server is.
    PgConnection::Rows Run(const std::string& sql, const std::vector<std::string>& parameters);
    /// "host H port P database D: reason".
    std::string Detail(const EPgFailure& failure) const;

    std::string name_;
    std::unique_ptr<PollWaiter> ownWaiter_;
    std::unique_ptr<PgConnection> connection_;
    std::chrono::milliseconds queryTimeout_;
};

} // namespace ag::archive
