#pragma once

#include "common/archive/ArchiveError.h"
#include "common/archive/DownloadArchive.h"
#include "common/archive/OpenDownloadArchive.h"
#include "common/archive/PgConnection.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace ag::archive {

/// A download archive in a PostgreSQL database (libpq), shared by runs on many machines at
/// once: one table, kTable, keyed by the photo's ArchiveKey, made when missing under an
/// advisory lock so that runs that start at once on an empty database do not clash; records
/// added with INSERT ... ON CONFLICT DO NOTHING, each in a transaction of its own, sent in
/// libpq's pipeline mode at once and confirmed as their answers come: Record waits for no
/// answer, so that a server some milliseconds away costs no round trip a photo. The answers
/// that are in are read at every call; a look-up (one query for a page's photos) waits for its
/// own, after those before it; Flush waits for every one. A connection lost in the middle is
/// made again once per loss, and the records not confirmed and the look-up under way are sent
/// again on it (a look-up and a record may both run twice: the second changes nothing). A text that
/// is not valid UTF-8, or holds a NUL, is kept with its bytes outside printable ASCII
/// percent-encoded (a server's text holds neither): the key of an address with such bytes is that
/// of the same address percent-encoded. ArchiveOptions::busyWait has no part here: a run waits for
/// another one's set-up lock at most ArchiveOptions::queryTimeout, the server's statement timeout.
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
    /// Waits for the answers of every record sent, ignoring a stop request (the wait has the
    /// query's limit, and a second Ctrl-C ends the program anyway): the records of the files in
    /// place are kept whenever the server allows.
    void Flush() override;

private:
    /// A record sent whose answer is not in yet.
    struct Pending {
        std::uint64_t id;
        std::vector<std::string> parameters;
        std::string fileName;
    };

    /// Connects and sets the session up (statement timeout, table, rights); throws as the
    /// constructor says.
    void Open();
    /// A look-up to send in pipeline mode.
    struct Query {
        std::string sql;
        std::vector<std::string> parameters;
    };
    /// Reads the answers that are in and sends `query` when given, then waits for its answer
    /// (`query` given), for every record's (`every`), or for nothing; `stoppable` as
    /// PgConnection::Answers says. A lost connection is made again once, the records not
    /// confirmed and `query` sent again on it. Gives the rows of `query`'s answer. Throws
    /// EArchiveError(Failed) naming where the server is, its Unrecorded the files of every
    /// record not confirmed (forgotten then), when a record or `query` failed or the connection
    /// cannot be made again.
    PgConnection::Rows Settle(const Query* query, bool every, bool stoppable);
    /// Connects again and sends every record not confirmed; throws EPgFailure.
    void Reconnect();
    /// Takes the confirmed records out of pending_; gives the first failure's reason (empty:
    /// none), and into `rows` the rows of the answer to query `queryId`.
    std::string Confirm(std::vector<PgConnection::Answer>& answers, std::uint64_t queryId,
                        PgConnection::Rows& rows);
    /// EArchiveError(Failed) with `detail`, every record not confirmed named and forgotten.
    EArchiveError FailureOf(std::string detail);
    /// "host H port P database D: reason".
    std::string Detail(const EPgFailure& failure) const;

    std::string name_;
    std::unique_ptr<PollWaiter> ownWaiter_;
    std::unique_ptr<PgConnection> connection_;
    std::chrono::milliseconds queryTimeout_;
    /// The records sent and not confirmed, in the order sent.
    std::deque<Pending> pending_;
};

} // namespace ag::archive
