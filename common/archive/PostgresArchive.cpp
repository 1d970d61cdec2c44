/*
 * Keeps the download archive in a PostgreSQL table, through a PgConnection that the constructor
 * opens and sets up. Record adds a row to pending_ and sends it without waiting for the answer,
 * Contains asks about many keys in one query, and Flush waits for what is still open. They meet in
 * Settle, which reads the answers, lets Confirm strike stored records off pending_, and after a
 * lost connection connects once more and sends the rest again. So pending_ holds the records not
 * yet known to be stored, and FailureOf names them in the error.
 */
#include "common/archive/PostgresArchive.h"

#include <unistr.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

namespace ag::archive {

namespace {

using Problem = EArchiveError::Problem;

/// The advisory lock that the making of the table is done under: "AGar".
constexpr long kSetUpLock = 0x41476172;

/// `text` as a server's text may hold it: as it stands when it is valid UTF-8 without a NUL,
/// else with every byte outside printable ASCII percent-encoded, as the address that the text
/// is part of would be sent.
std::string StoredText(const std::string& text) {
    // u8_check gives null for valid UTF-8. In other text a '%' is left alone, so escapes already
    // there are not doubled, while a space is escaped: the bytes a, 0x20, 0xFF become a%20%FF.
    // Contains and Record must convert alike, or a stored key would not be found again.
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    if (text.find('\0') == std::string::npos && !u8_check(bytes, text.size()))
        return text;
    std::string stored;
    for (const unsigned char c : text) {
        if (c > 0x20 && c < 0x7f) {
            stored += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            stored += escaped;
        }
    }
    return stored;
}

/// A text array literal ('{"a","b"}') of `values`.
std::string ArrayOf(const std::vector<std::string>& values) {
    // Each value is quoted, so that a comma, a brace, an empty text or the word NULL is taken as
    // plain text. No values give {}.
    std::string literal = "{";
    for (const std::string& value : values) {
        if (literal.size() > 1)
            literal += ',';
        literal += '"';
        for (const char c : value) {
            if (c == '"' || c == '\\')
                literal += '\\';
            literal += c;
        }
        literal += '"';
    }
    return literal + "}";
}

// Run gives the last statement's rows, so the check of rights stands at the end. The lock is held
// until COMMIT: a second process waits for it and then finds the table through to_regclass. The
// SELECT with LIMIT 0 reads no row but fails when a column is missing, which Open reports as
// NotAnArchive.
std::string SetUpSql(std::chrono::milliseconds statementTimeout) {
    const std::string table = PostgresArchive::kTable;
    return "SET statement_timeout = " + std::to_string(statementTimeout.count()) +
           ";"
           "BEGIN;"
           "SELECT pg_advisory_xact_lock(" +
           std::to_string(kSetUpLock) +
           ");"
           "DO $$BEGIN IF to_regclass('" +
           table + "') IS NULL THEN CREATE TABLE " + table +
           " (layout text NOT NULL, host text NOT NULL, path text NOT NULL,"
           " album text NOT NULL, file text NOT NULL, bytes bigint NOT NULL,"
           " stored timestamptz NOT NULL, PRIMARY KEY (layout, host, path)); END IF; END$$;"
           "COMMIT;"
           "SELECT layout, host, path, album, file, bytes, stored FROM " +
           table +
           " LIMIT 0;"
           "SELECT has_table_privilege('" +
           table + "', 'SELECT') AND has_table_privilege('" + table + "', 'INSERT')";
}

/// A record's statement: its parameters are those of RecordParameters.
const std::string kInsert = std::string("INSERT INTO ") + PostgresArchive::kTable +
                            " (layout, host, path, album, file, bytes, stored)"
                            " VALUES ($1, $2, $3, $4, $5, $6, to_timestamp($7::bigint / 1e6))"
                            " ON CONFLICT DO NOTHING";

/// SQLSTATE codes of a table whose columns are not an archive's.
bool OtherColumns(const std::string& sqlState) {
    return sqlState == "42703" || sqlState == "42804";
}

} // namespace

PostgresArchive::PostgresArchive(const std::string& address, const ArchiveOptions& options)
    : name_(ArchiveName(address)), queryTimeout_(options.queryTimeout) {
    SocketWaiter* waiter = options.waiter;
    if (!waiter) {
        ownWaiter_ = std::make_unique<PollWaiter>();
        waiter = ownWaiter_.get();
    }
    connection_ = std::make_unique<PgConnection>(
        address, PgLimits{options.connectTimeout, options.queryTimeout}, *waiter,
        options.stopRequested);
    Open();
}

PostgresArchive::~PostgresArchive() {
    // The album's end flushes; this keeps what a caller that ended otherwise left, if it can.
    try {
        // FailureOf empties pending_, so records already named in an error are not tried again
        // here. An exception that left the destructor would end the program.
        if (!pending_.empty())
            Flush();
    } catch (...) {
    }
}

std::string PostgresArchive::Detail(const EPgFailure& failure) const {
    return connection_->Where() + ": " + failure.what();
}

void PostgresArchive::Open() {
    try {
        connection_->Connect();
        const PgConnection::Rows rows = connection_->Run(SetUpSql(queryTimeout_));
        if (rows.size() != 1 || rows[0].size() != 1 || rows[0][0] != "t")
            throw EArchiveError(Problem::CannotOpen, name_,
                                connection_->Where() + ": no right to read and add rows of " +
                                    kTable);
    } catch (const EPgFailure& failure) {
        connection_->Close();
        throw EArchiveError(OtherColumns(failure.SqlState()) ? Problem::NotAnArchive
                                                             : Problem::CannotOpen,
                            name_, Detail(failure));
    }
}

void PostgresArchive::Reconnect() {
    connection_->Connect();
    // The new session needs its statement_timeout again, and Run has to come before Queue starts
    // the pipeline. The records then go out in their old order under new ids. One that the server
    // had stored before the loss is passed over by ON CONFLICT DO NOTHING.
    connection_->Run(SetUpSql(queryTimeout_));
    for (Pending& record : pending_)
        record.id = connection_->Queue(kInsert, record.parameters);
}

std::string PostgresArchive::Confirm(std::vector<PgConnection::Answer>& answers,
                                     std::uint64_t queryId, PgConnection::Rows& rows) {
    std::string failure;
    for (PgConnection::Answer& answer : answers) {
        // Without a lookup queryId is 0, and ids begin at 1, so no record's answer is mistaken for
        // one.
        if (answer.id == queryId) {
            rows = std::move(answer.rows);
        } else if (answer.failure.empty()) {
            // The answers come in the order sent: the first record's, as a rule.
            if (!pending_.empty() && pending_.front().id == answer.id)
                pending_.pop_front();
            else
                std::erase_if(pending_,
                              [&](const Pending& record) { return record.id == answer.id; });
        }
        // A failed record stays pending, to be named.
        if (failure.empty() && !answer.failure.empty())
            failure = connection_->Where() + ": " + answer.failure;
    }
    answers.clear();
    return failure;
}

// Moves the unconfirmed records into the error, refused ones and those without an answer alike,
// and clears pending_, so that they are neither reported twice nor sent again.
EArchiveError PostgresArchive::FailureOf(std::string detail) {
    EArchiveError failure(Problem::Failed, name_, std::move(detail));
    std::vector<std::string> files;
    for (const Pending& record : pending_)
        files.push_back(record.fileName);
    pending_.clear();
    failure.SetUnrecorded(std::move(files));
    return failure;
}

PgConnection::Rows PostgresArchive::Settle(const Query* query, bool every, bool stoppable) {
    std::vector<PgConnection::Answer> answers;
    PgConnection::Rows rows;
    std::uint64_t queryId = 0;
    // Makes at most two rounds: the first loss leads to Reconnect and another try, the second to
    // the error. A lookup is queued anew in each round, as its answer went with the old
    // connection.
    for (bool reconnected = false;; reconnected = true) {
        try {
            if (!connection_->Connected())
                throw EPgFailure("not connected", true);
            if (query)
                queryId = connection_->Queue(query->sql, query->parameters);
            // The lookup has the highest id, so waiting for it also brings the answers to the
            // records before it. The largest number waits for all of them, and 0 takes what is
            // already in.
            const std::uint64_t until = query   ? queryId
                                        : every ? std::numeric_limits<std::uint64_t>::max()
                                                : 0;
            connection_->Answers(answers, until, stoppable);
            break;
        } catch (const EPgFailure& failure) {
            // Answers read before the failure still count. The reason that Confirm returns is not
            // needed here: a refused record stays pending, is sent again after Reconnect and gives
            // its reason then.
            Confirm(answers, queryId, rows);
            if (!failure.Lost() || reconnected)
                throw FailureOf(Detail(failure));
        }
        try {
            Reconnect();
        } catch (const EPgFailure& failure) {
            throw FailureOf(Detail(failure));
        }
    }
    if (std::string failure = Confirm(answers, queryId, rows); !failure.empty())
        throw FailureOf(std::move(failure));
    return rows;
}

std::vector<bool> PostgresArchive::Contains(const std::vector<ArchiveKey>& keys) {
    std::vector<bool> known(keys.size(), false);
    if (keys.empty())
        return known;
    std::vector<std::string> layouts;
    std::vector<std::string> hosts;
    std::vector<std::string> paths;
    for (const ArchiveKey& key : keys) {
        layouts.push_back(StoredText(key.Layout()));
        hosts.push_back(StoredText(key.Host()));
        paths.push_back(StoredText(key.PathAndQuery()));
    }
    const Query lookUp{std::string("SELECT k.n FROM unnest($1::text[], $2::text[], $3::text[])"
                                   " WITH ORDINALITY AS k(layout, host, path, n)"
                                   " WHERE EXISTS (SELECT 1 FROM ") +
                           kTable +
                           " p WHERE p.layout = k.layout AND p.host = k.host AND p.path = k.path)",
                       {ArrayOf(layouts), ArrayOf(hosts), ArrayOf(paths)}};
    const PgConnection::Rows rows = Settle(&lookUp, false, true);
    // n is the key's place counted from 1: of three keys with the second one stored, the only row
    // is "2" and known[1] is set. Equal keys have places of their own, so each gets its answer.
    for (const auto& row : rows) {
        const std::size_t n = std::stoul(row.at(0));
        if (n >= 1 && n <= known.size())
            known[n - 1] = true;
    }
    return known;
}

void PostgresArchive::Record(const ArchiveRecord& record) {
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(record.stored.time_since_epoch())
            .count();
    // Goes into pending_ before it is sent, so that a failure names this record too; its id stays
    // 0 until it is queued.
    pending_.push_back(
        {0,
         {StoredText(record.key.Layout()), StoredText(record.key.Host()),
          StoredText(record.key.PathAndQuery()), StoredText(record.album),
          StoredText(record.fileName), std::to_string(record.bytes), std::to_string(micros)},
         record.fileName});
    try {
        if (connection_->Connected())
            pending_.back().id = connection_->Queue(kInsert, pending_.back().parameters);
    } catch (const EPgFailure& failure) {
        // A lost connection is made again below, this record sent with the others.
        if (!failure.Lost())
            throw FailureOf(Detail(failure));
    }
    // Takes the answers that are in without waiting for more, so the refusal of one record may be
    // thrown by a later call.
    Settle(nullptr, false, true);
}

void PostgresArchive::Flush() {
    // The stop request is not asked while the answers are awaited, so a stop does not cut off
    // records already sent; the query limit still holds. A normal return leaves pending_ empty.
    if (!pending_.empty())
        Settle(nullptr, true, false);
}

} // namespace ag::archive
