/*
 * Drives libpq without blocking: a connection is started and polled, queries are sent and results
 * collected, and between those steps AwaitSocket hands the socket to the caller's waiter. Run
 * sends one query and waits for its whole answer. Queue sends in pipeline mode without waiting and
 * notes an id in pending_; Answers later matches the results to those ids by their order. Errors
 * that go through Fail close the connection before they are thrown, so the caller must Connect
 * again. Run has to come before the first Queue on a connection, because pipeline mode lasts until
 * the connection is made anew.
 */
#include "common/archive/PgConnection.h"

#include "common/core/AddressPassword.h"

#include <libpq-fe.h>

#include <algorithm>
#include <memory>
#include <new>

namespace ag::archive {

namespace {

/// The longest a wait lasts between two looks at the stop request.
constexpr std::chrono::milliseconds kStopSlice{25};
/// The server's statement timeout comes this much before the client's own limit, so that the
/// server's reason is the one given when it can still answer.
constexpr std::chrono::milliseconds kServerFirst{1'000};

// Rounds up, so that a limit is not shortened: 1'500 ms gives 2. `least` is the floor: 0 ms with a
// `least` of 1 gives 1, since libpq reads 0 as no limit for connect_timeout and as the system's
// default for the keepalive times.
long Seconds(std::chrono::milliseconds duration, long least) {
    return std::max(least,
                    static_cast<long>(std::chrono::ceil<std::chrono::seconds>(duration).count()));
}

/// libpq's message on one line: its line breaks and the tabs after them as one space each,
/// none at its end.
std::string Trimmed(const char* message) {
    std::string text;
    for (const char* c = message ? message : ""; *c; ++c) {
        if (*c != '\n') {
            text += *c;
            continue;
        }
        while (c[1] == '\t' || c[1] == ' ')
            ++c;
        text += ' ';
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text.empty() ? "no reason given" : text;
}

/// The password as the address writes it: between the ':' and the '@' of its user
/// information. Used only to keep it out of messages.
std::string WrittenPassword(const std::string& address) {
    const auto start = address.find("://");
    if (start == std::string::npos)
        return {};
    const auto end = address.find_first_of("/?#", start + 3);
    const std::string authority =
        address.substr(start + 3, end == std::string::npos ? std::string::npos : end - start - 3);
    // The last '@' is taken, so a password that holds one itself is covered whole. With ':' at 4
    // and '@' at 8 the password is the 3 characters from 5. A first ':' after the '@' belongs to
    // the port: no password is written.
    const auto at = authority.rfind('@');
    const auto colon = authority.find(':');
    if (at == std::string::npos || colon == std::string::npos || colon > at)
        return {};
    return authority.substr(colon + 1, at - colon - 1);
}

} // namespace

PgConnection::PgConnection(std::string address, PgLimits limits, SocketWaiter& waiter,
                           std::function<bool()> stopRequested)
    : address_(std::move(address)), limits_(limits), waiter_(waiter),
      stopRequested_(std::move(stopRequested)) {
    if (std::string written = WrittenPassword(address_); !written.empty())
        secrets_.push_back(std::move(written));
    char* failure = nullptr;
    // libpq decodes percent escapes, so its password can differ from the written one; both are
    // kept, as either may turn up in a message. When libpq cannot parse the address this is null,
    // and the written form alone is hidden.
    if (PQconninfoOption* options = PQconninfoParse(address_.c_str(), &failure)) {
        for (const PQconninfoOption* option = options; option->keyword; ++option) {
            if (std::string(option->keyword) == "password" && option->val && *option->val)
                secrets_.emplace_back(option->val);
        }
        PQconninfoFree(options);
    }
    PQfreemem(failure);
    // The longer first, so that a decoded password inside the written one is not cut short.
    std::sort(secrets_.begin(), secrets_.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    where_ = WithoutPassword(address_);
}

PgConnection::~PgConnection() {
    Close();
}

// Forgets the queries under way too, as their answers cannot come on another connection. lastId_
// goes on counting, so an id from before is not given again, and where_ stays for messages about
// the failure. May be called when nothing is open.
void PgConnection::Close() {
    if (connection_)
        PQfinish(connection_);
    connection_ = nullptr;
    pending_.clear();
    reading_ = Answer{};
}

bool PgConnection::Connected() const {
    return connection_ && PQstatus(connection_) == CONNECTION_OK;
}

std::string PgConnection::Hidden(std::string message) const {
    for (const std::string& secret : secrets_) {
        // The search goes on behind the three stars, so a password that is itself made of stars
        // does not make this loop endless.
        for (auto at = message.find(secret); at != std::string::npos;
             at = message.find(secret, at + 3))
            message.replace(at, secret.size(), "***");
    }
    return message;
}

// Copies the texts, since libpq's pointers end with the connection while Where() is still asked
// after Close. Leaves where_ as it was while libpq names no host.
void PgConnection::NoteWhere() {
    const char* host = PQhost(connection_);
    const char* port = PQport(connection_);
    const char* database = PQdb(connection_);
    if (!host || !*host || !database)
        return;
    where_ = std::string("host ") + host + " port " + (port && *port ? port : "5432") +
             " database " + database;
}

// `message` is a string of its own because Close frees the buffer that PQerrorMessage points into;
// the callers' text is built before that.
void PgConnection::Fail(std::string message, bool lost, std::string sqlState) {
    Close();
    throw EPgFailure(Hidden(std::move(message)), lost, std::move(sqlState));
}

void PgConnection::Connect() {
    Close();
    const std::string connectTimeout = std::to_string(Seconds(limits_.connect, 2));
    // With the default query limit of 60 s the first probe goes out after 20 s of silence and the
    // next ones 6 s apart, so with a count of 3 a dead peer is noticed after about 38 s.
    // tcp_user_timeout is in milliseconds and needs no rounding.
    const long idle = Seconds(limits_.query / 3, 1);
    const std::string keepalivesIdle = std::to_string(idle);
    const std::string keepalivesInterval = std::to_string(std::max(1L, idle / 3));
    const std::string userTimeout = std::to_string(limits_.query.count());
    // Ours first, the address last: what the address (or the service it names) sets wins.
    const char* const keywords[] = {"connect_timeout",  "keepalives",
                                    "keepalives_idle",  "keepalives_interval",
                                    "keepalives_count", "tcp_user_timeout",
                                    "client_encoding",  "fallback_application_name",
                                    "dbname",           nullptr};
    const char* const values[] = {connectTimeout.c_str(),
                                  "1",
                                  keepalivesIdle.c_str(),
                                  keepalivesInterval.c_str(),
                                  "3",
                                  userTimeout.c_str(),
                                  "UTF8",
                                  "albumgrab",
                                  address_.c_str(),
                                  nullptr};
    connection_ = PQconnectStartParams(keywords, values, 1);
    if (!connection_)
        throw std::bad_alloc();
    const auto until = Clock::now() + limits_.connect;
    // libpq wants the first wait to be for writing, as if PQconnectPoll had asked for it. Its
    // socket and host may change between polls, so both are looked up again in each round.
    PostgresPollingStatusType polled = PGRES_POLLING_WRITING;
    while (PQstatus(connection_) != CONNECTION_BAD && polled != PGRES_POLLING_OK &&
           polled != PGRES_POLLING_FAILED) {
        NoteWhere();
        AwaitSocket(polled == PGRES_POLLING_WRITING, until, true);
        polled = PQconnectPoll(connection_);
    }
    NoteWhere();
    if (PQstatus(connection_) != CONNECTION_OK)
        Fail(Trimmed(PQerrorMessage(connection_)), false);
    // From here on PQflush may return 1 with bytes still unsent instead of blocking; Send, Queue
    // and Answers count on that.
    if (PQsetnonblocking(connection_, 1) != 0)
        Fail(Trimmed(PQerrorMessage(connection_)), false);
}

void PgConnection::CancelAndClose() {
    // Only a query under way needs a cancel, as the server might otherwise work on after the
    // client has left; a login or an idle connection is just closed. The cancel's outcome does not
    // matter, since the connection goes either way.
    if (connection_ && PQtransactionStatus(connection_) == PQTRANS_ACTIVE) {
        if (PGcancel* cancel = PQgetCancel(connection_)) {
            char ignored[256];
            PQcancel(cancel, ignored, sizeof ignored);
            PQfreeCancel(cancel);
        }
    }
    Close();
}

void PgConnection::AwaitSocket(bool forWrite, Clock::time_point until, bool connecting,
                               bool stoppable) {
    // Waits in slices of at most 25 ms, so that each round asks the stop request and the clock
    // again. The stop comes first: when both are due, EInterrupted is thrown and not a timeout.
    for (;;) {
        if (stoppable && stopRequested_ && stopRequested_()) {
            CancelAndClose();
            throw EInterrupted();
        }
        const auto now = Clock::now();
        if (now >= until) {
            const auto limit = connecting ? limits_.connect : limits_.query;
            Fail(std::string(connecting ? "no connection" : "no answer") + " within " +
                     std::to_string(Seconds(limit, 0)) + " s",
                 !connecting);
        }
        const int fd = PQsocket(connection_);
        if (fd < 0)
            return; // libpq's next call says why
        bool ready = false;
        try {
            ready = waiter_.Wait(fd, forWrite, std::min(until, now + kStopSlice));
        } catch (...) {
            // The waiter's loop ends the run (a stop of its own): nothing is left under way.
            CancelAndClose();
            throw;
        }
        if (ready)
            return;
    }
}

void PgConnection::Send(const std::string& sql, const std::vector<std::string>& parameters,
                        Clock::time_point until) {
    std::vector<const char*> values;
    values.reserve(parameters.size());
    for (const std::string& parameter : parameters)
        values.push_back(parameter.c_str());
    // The null types leave it to the server to infer each parameter's type. Null lengths and
    // formats mean NUL-terminated text, so a value must not hold a NUL: it would be cut there.
    const int sent =
        parameters.empty()
            ? PQsendQuery(connection_, sql.c_str())
            : PQsendQueryParams(connection_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                values.data(), nullptr, nullptr, 0);
    if (!sent)
        Fail(Trimmed(PQerrorMessage(connection_)), PQstatus(connection_) == CONNECTION_BAD);
    for (;;) {
        const int flushed = PQflush(connection_);
        if (flushed == 0)
            return;
        if (flushed < 0)
            Fail(Trimmed(PQerrorMessage(connection_)), true);
        AwaitSocket(true, until, false);
        // The server may be sending while it waits for the rest of the query.
        if (!PQconsumeInput(connection_))
            Fail(Trimmed(PQerrorMessage(connection_)), true);
    }
}

// Reads until PQgetResult gives null, even after a failure, because libpq takes no new query
// before that. Each success replaces the rows, so those of the last statement remain, and a
// command without rows leaves them empty. Of several failures the first is kept.
PgConnection::Rows PgConnection::Collect(Clock::time_point until) {
    Rows rows;
    std::string failure;
    std::string sqlState;
    for (;;) {
        while (PQisBusy(connection_)) {
            AwaitSocket(false, until, false);
            if (!PQconsumeInput(connection_))
                Fail(Trimmed(PQerrorMessage(connection_)), true);
        }
        const std::unique_ptr<PGresult, decltype(&PQclear)> result(PQgetResult(connection_),
                                                                   &PQclear);
        if (!result)
            break;
        const ExecStatusType status = PQresultStatus(result.get());
        if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
            rows.clear();
            for (int row = 0; row < PQntuples(result.get()); ++row) {
                auto& columns = rows.emplace_back();
                for (int column = 0; column < PQnfields(result.get()); ++column)
                    columns.emplace_back(PQgetvalue(result.get(), row, column));
            }
        } else if (failure.empty()) {
            const char* primary = PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY);
            failure = Trimmed(primary ? primary : PQresultErrorMessage(result.get()));
            const char* state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
            sqlState = state ? state : "";
        }
    }
    // A lost connection is closed by Fail. A refusal by the server leaves it standing and fit for
    // the next query, so that one is thrown directly, with the password hidden here.
    const bool lost = PQstatus(connection_) == CONNECTION_BAD;
    if (lost)
        Fail(failure.empty() ? Trimmed(PQerrorMessage(connection_)) : failure, true, sqlState);
    if (!failure.empty())
        throw EPgFailure(Hidden(failure), false, sqlState);
    return rows;
}

PgConnection::Rows PgConnection::Run(const std::string& sql,
                                     const std::vector<std::string>& parameters) {
    if (!Connected())
        Fail(connection_ ? Trimmed(PQerrorMessage(connection_)) : "not connected", true);
    const auto until = Clock::now() + limits_.query + kServerFirst;
    Send(sql, parameters, until);
    return Collect(until);
}

std::uint64_t PgConnection::Queue(const std::string& sql,
                                  const std::vector<std::string>& parameters) {
    if (!Connected())
        Fail(connection_ ? Trimmed(PQerrorMessage(connection_)) : "not connected", true);
    if (PQpipelineStatus(connection_) == PQ_PIPELINE_OFF && !PQenterPipelineMode(connection_))
        Fail(Trimmed(PQerrorMessage(connection_)), PQstatus(connection_) == CONNECTION_BAD);
    std::vector<const char*> values;
    values.reserve(parameters.size());
    for (const std::string& parameter : parameters)
        values.push_back(parameter.c_str());
    // The sync ends the query's transaction, so a refused query does not make the server skip
    // those behind it. Its result is also the mark by which ReadAnswers knows that an answer is
    // whole.
    if (!PQsendQueryParams(connection_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                           values.data(), nullptr, nullptr, 0) ||
        !PQpipelineSync(connection_))
        Fail(Trimmed(PQerrorMessage(connection_)), PQstatus(connection_) == CONNECTION_BAD);
    pending_.push_back(++lastId_);
    // What the socket takes now leaves now; the rest at the next call.
    if (PQflush(connection_) < 0)
        Fail(Trimmed(PQerrorMessage(connection_)), true);
    return lastId_;
}

bool PgConnection::ReadAnswers(std::vector<Answer>& answers, std::uint64_t until) {
    // Ids rise along pending_, so a first id above `until` proves that all up to `until` are
    // answered: with 7 and 8 pending, 6 is done and 7 is not. With 0 it takes an empty pending_.
    const auto done = [&] { return pending_.empty() || (until != 0 && pending_.front() > until); };
    if (PQflush(connection_) < 0 || !PQconsumeInput(connection_))
        Fail(Trimmed(PQerrorMessage(connection_)), true);
    // A query's results end with a null, its sync with a result of its own: two nulls in a row
    // mean nothing more is in.
    bool lastNull = false;
    while (!done() && !PQisBusy(connection_)) {
        const std::unique_ptr<PGresult, decltype(&PQclear)> result(PQgetResult(connection_),
                                                                   &PQclear);
        if (!result) {
            if (lastNull)
                break;
            lastNull = true;
            continue;
        }
        lastNull = false;
        const ExecStatusType status = PQresultStatus(result.get());
        if (status == PGRES_PIPELINE_SYNC) {
            // The sync completes the answer to the oldest query. Until it comes, reading_ keeps
            // what was read across calls, because one call may end between a query's rows and its
            // sync.
            reading_.id = pending_.front();
            pending_.pop_front();
            answers.push_back(std::move(reading_));
            reading_ = Answer{};
        } else if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
            reading_.rows.clear();
            for (int row = 0; row < PQntuples(result.get()); ++row) {
                auto& columns = reading_.rows.emplace_back();
                for (int column = 0; column < PQnfields(result.get()); ++column)
                    columns.emplace_back(PQgetvalue(result.get(), row, column));
            }
        } else if (reading_.failure.empty()) {
            const char* primary = PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY);
            reading_.failure =
                Hidden(Trimmed(primary ? primary : PQresultErrorMessage(result.get())));
            const char* state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
            reading_.sqlState = state ? state : "";
        }
    }
    if (PQstatus(connection_) == CONNECTION_BAD)
        Fail(Trimmed(PQerrorMessage(connection_)), true);
    return done();
}

void PgConnection::Answers(std::vector<Answer>& answers, std::uint64_t until, bool stoppable) {
    if (pending_.empty())
        return;
    if (!Connected())
        Fail(connection_ ? Trimmed(PQerrorMessage(connection_)) : "not connected", true);
    const auto limit = Clock::now() + limits_.query + kServerFirst;
    // With `until` 0 one pass is made and nothing is waited for. An `until` above all ids sent
    // waits until pending_ is empty. The limit covers the whole call, not each answer.
    while (!ReadAnswers(answers, until) && until != 0) {
        // Bytes of the queries still to send come first; the server's answers meanwhile are read
        // by the next PQflush.
        AwaitSocket(PQflush(connection_) == 1, limit, false, stoppable);
    }
}

} // namespace ag::archive
