#include "common/archive/PostgresArchive.h"

#include <unistr.h>

#include <chrono>
#include <cstdio>

namespace ag::archive {

namespace {

using Problem = EArchiveError::Problem;

/// The advisory lock that the making of the table is done under: "AGar".
constexpr long kSetUpLock = 0x41476172;

/// `text` as a server's text may hold it: as it stands when it is valid UTF-8 without a NUL,
/// else with every byte outside printable ASCII percent-encoded, as the address that the text
/// is part of would be sent.
std::string StoredText(const std::string& text) {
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

PostgresArchive::~PostgresArchive() = default;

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

PgConnection::Rows PostgresArchive::Run(const std::string& sql,
                                        const std::vector<std::string>& parameters) {
    try {
        try {
            return connection_->Run(sql, parameters);
        } catch (const EPgFailure& failure) {
            if (!failure.Lost())
                throw;
        }
        connection_->Connect();
        connection_->Run(SetUpSql(queryTimeout_));
        return connection_->Run(sql, parameters);
    } catch (const EPgFailure& failure) {
        throw EArchiveError(Problem::Failed, name_, Detail(failure));
    }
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
    const PgConnection::Rows rows =
        Run(std::string("SELECT k.n FROM unnest($1::text[], $2::text[], $3::text[])"
                        " WITH ORDINALITY AS k(layout, host, path, n)"
                        " WHERE EXISTS (SELECT 1 FROM ") +
                kTable + " p WHERE p.layout = k.layout AND p.host = k.host AND p.path = k.path)",
            {ArrayOf(layouts), ArrayOf(hosts), ArrayOf(paths)});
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
    Run(std::string("INSERT INTO ") + kTable +
            " (layout, host, path, album, file, bytes, stored)"
            " VALUES ($1, $2, $3, $4, $5, $6, to_timestamp($7::bigint / 1e6))"
            " ON CONFLICT DO NOTHING",
        {StoredText(record.key.Layout()), StoredText(record.key.Host()),
         StoredText(record.key.PathAndQuery()), StoredText(record.album),
         StoredText(record.fileName), std::to_string(record.bytes), std::to_string(micros)});
}

} // namespace ag::archive
