#pragma once

#include "common/archive/SocketWaiter.h"
#include "common/core/Exceptions.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

struct pg_conn;

namespace ag::archive {

/// A query or a connection of PgConnection failed. Message() is libpq's or the server's
/// reason, any password of the address replaced by "***".
class EPgFailure : public Exception {
public:
    /// `lost`: the connection is gone (the server went away, or gave no answer in time), so a
    /// new one might do; `sqlState`: the server's five-character code, empty when it gave none.
    EPgFailure(std::string message, bool lost, std::string sqlState = {})
        : Exception(std::move(message)), lost_(lost), sqlState_(std::move(sqlState)) {}
    bool Lost() const { return lost_; }
    const std::string& SqlState() const { return sqlState_; }

private:
    bool lost_;
    std::string sqlState_;
};

/// The time limits of a PostgreSQL connection.
struct PgLimits {
    /// From the start of a connection until it stands, login included (libpq's
    /// connect_timeout too).
    std::chrono::milliseconds connect{30'000};
    /// From a query's start until its answer is whole (the server's statement_timeout too);
    /// the TCP keepalives and user timeout notice a silent peer within about this long.
    std::chrono::milliseconds query{60'000};
};

/// One connection to a PostgreSQL server through libpq, driven without blocking: the caller's
/// SocketWaiter waits for its socket, so the program's one loop may go on meanwhile. The
/// address is handed to libpq as it stands (a "postgresql://" address, and whatever libpq takes
/// from PGPASSWORD, ~/.pgpass, PGSERVICE and the address's parameters, sslmode included); this
/// class reads nothing of it but to keep its password out of every message. Every wait asks
/// `stopRequested` at least every 25 ms: true cancels a query under way (PQcancel), closes the
/// connection and throws ag::EInterrupted; what the waiter throws cancels and closes the same
/// way before it goes on. One thread uses it.
class PgConnection {
public:
    /// Text values of a result: rows of columns, NULL as "".
    using Rows = std::vector<std::vector<std::string>>;

    /// `waiter` must outlive the connection. Nothing is connected yet.
    PgConnection(std::string address, PgLimits limits, SocketWaiter& waiter,
                 std::function<bool()> stopRequested);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    /// Connects, closing the connection before if any. Throws EPgFailure (never Lost) when no
    /// connection stands within PgLimits::connect, EInterrupted as the class says.
    void Connect();
    /// True while a connection stands, as far as the last call saw.
    bool Connected() const;
    void Close();

    /// Runs `sql` and gives the rows of its last statement. Without `parameters` `sql` may hold
    /// several statements (the simple protocol); with them it is one statement whose $1, $2...
    /// are those texts. Throws EPgFailure with the first failure (Lost when the connection went
    /// and was closed), EInterrupted as the class says. Only before the connection's first
    /// Queue: that one puts it in pipeline mode until it is made again.
    Rows Run(const std::string& sql, const std::vector<std::string>& parameters = {});

    /// The answer to one query that Queue sent.
    struct Answer {
        /// What Queue gave for it.
        std::uint64_t id = 0;
        /// The rows of its statement.
        Rows rows;
        /// The server's reason when it failed (the connection still stands), else empty.
        std::string failure;
        std::string sqlState;
    };

    /// Sends `sql` (one statement whose $1, $2... are `parameters`) in pipeline mode, in a
    /// transaction of its own (a sync after it), without waiting for its answer or for all its
    /// bytes to leave; Answers reads the answer later. Gives the query's id, larger than any
    /// before it. Throws EPgFailure (Lost when the connection went and was closed).
    std::uint64_t Queue(const std::string& sql, const std::vector<std::string>& parameters);
    /// Appends to `answers`, in the order sent, the answers that are in of the queries Queue
    /// sent, after sending what is left of them. With `until` 0 it waits for nothing; else it
    /// waits until the answer to query `until` is in (every one before it too), within
    /// PgLimits::query. `stoppable` false leaves the stop request unasked (the wait still has
    /// its limit). Throws EPgFailure (Lost when the connection went and was closed: the answers
    /// not appended will not come), EInterrupted as the class says; what is in `answers` is in.
    void Answers(std::vector<Answer>& answers, std::uint64_t until, bool stoppable = true);
    /// The id of the last query sent whose answer is not in yet; 0 when none is waited for.
    std::uint64_t LastPending() const { return pending_.empty() ? 0 : pending_.back(); }

    /// Where the connection goes, for messages: "host H port P database D" as libpq resolved
    /// them (the address without its password when libpq could not read it).
    const std::string& Where() const { return where_; }

private:
    using Clock = std::chrono::steady_clock;

    /// Waits for the socket as libpq asks until `until`; past it closes and throws EPgFailure
    /// (Lost unless `connecting`); cancels, closes and throws EInterrupted on a stop request.
    void AwaitSocket(bool forWrite, Clock::time_point until, bool connecting,
                     bool stoppable = true);
    /// Reads the results that are in without waiting into `answers`; true once query `until`
    /// (0: every query sent) has its answer.
    bool ReadAnswers(std::vector<Answer>& answers, std::uint64_t until);
    /// Sends the query to the server, its bytes all written.
    void Send(const std::string& sql, const std::vector<std::string>& parameters,
              Clock::time_point until);
    /// Collects every result of the query under way.
    Rows Collect(Clock::time_point until);
    /// Cancels the query under way, if any (PQcancel), and closes the connection.
    void CancelAndClose();
    /// Keeps where the connection goes as libpq resolved it.
    void NoteWhere();
    /// Closes the connection and throws EPgFailure with `message` (Lost when `lost`).
    [[noreturn]] void Fail(std::string message, bool lost, std::string sqlState = {});
    /// `message` with the address's password, raw or decoded, replaced by "***".
    std::string Hidden(std::string message) const;

    std::string address_;
    PgLimits limits_;
    SocketWaiter& waiter_;
    std::function<bool()> stopRequested_;
    pg_conn* connection_ = nullptr;
    /// The password as libpq reads it from the address, and as written there, to hide them.
    std::vector<std::string> secrets_;
    std::string where_;
    /// The ids of the queries sent by Queue whose answers are not in, in the order sent.
    std::deque<std::uint64_t> pending_;
    std::uint64_t lastId_ = 0;
    /// The answer being read, of pending_.front().
    Answer reading_;
};

} // namespace ag::archive
