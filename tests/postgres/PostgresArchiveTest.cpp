// The PostgreSQL download archive against a real server: what a rerun knows, the first record
// of a photo kept, and an archive that cannot be opened refused with where and why, its
// password never shown.
#include "common/archive/PostgresArchive.h"
#include "common/archive/ArchiveError.h"
#include "tests/postgres/PgArchiveFixtures.h"
#include "tests/support/CaseName.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using ag::archive::EArchiveError;
using Problem = EArchiveError::Problem;
using agtest::PrintTo;
using pgtest::FreshDatabase;
using pgtest::KeyOf;
using pgtest::KeysOf;
using pgtest::RecordOf;

TEST(PostgresArchive, ARerunKnowsThePhotosOfTheFirstRunAndKeepsTheirFirstRecords) {
    const FreshDatabase database;
    {
        const auto first = database.Open();
        EXPECT_EQ(first->Contains(KeysOf(1, 3)), std::vector<bool>(3, false));
        for (int i = 1; i <= 5; ++i)
            first->Record(RecordOf(i));
    }
    const auto rerun = database.Open();
    EXPECT_EQ(rerun->Contains(KeysOf(4, 4)), (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(rerun->Contains({}), std::vector<bool>{});
    ag::archive::ArchiveRecord again = RecordOf(2);
    again.fileName = "another name.jpg";
    rerun->Record(again);
    EXPECT_EQ(database.Value("SELECT count(*) FROM albumgrab_photos"), "5");
    EXPECT_EQ(database.Value("SELECT file || ' ' || bytes || ' ' || album FROM albumgrab_photos "
                             "WHERE path = '/photo/2?size=l'"),
              "photo 2.jpg 1002 http://user:***@photos.example/album/1");
    EXPECT_EQ(database.Value("SELECT count(*) FROM albumgrab_photos WHERE "
                             "abs(extract(epoch FROM now() - stored)) < 60"),
              "5");
}

TEST(PostgresArchive, KeysDifferingInAnyPartAreOtherPhotos) {
    const FreshDatabase database;
    const auto archive = database.Open();
    // Quotes, backslashes, commas and braces stand in an array literal's way; bytes that are
    // not UTF-8 cannot stand in a server's text at all.
    const std::vector<ag::archive::ArchiveKey> keys = {
        {"albumgrab", "h", "/a\"b\\c,{d}"},
        {"albumgrab-legacy", "h", "/a\"b\\c,{d}"},
        {"albumgrab", "h2", "/a\"b\\c,{d}"},
        {"albumgrab", "h", std::string("/\xff\xfe", 3)},
        {"albumgrab", "h", "/\xd1\x84\xd0\xbe\xd1\x82\xd0\xbe"},
    };
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::vector<bool> expected(keys.size(), false);
        for (std::size_t j = 0; j < i; ++j)
            expected[j] = true;
        EXPECT_EQ(archive->Contains(keys), expected) << i;
        ag::archive::ArchiveRecord record = RecordOf(1);
        record.key = keys[i];
        archive->Record(record);
    }
    EXPECT_EQ(archive->Contains(keys), std::vector<bool>(keys.size(), true));
}

TEST(PostgresArchive, ATableOfTheSameNameWithOtherColumnsIsNoArchive) {
    const FreshDatabase database;
    database.Value("CREATE TABLE albumgrab_photos (id integer)");
    try {
        database.Open();
        FAIL() << "opened";
    } catch (const EArchiveError& error) {
        EXPECT_EQ(error.What(), Problem::NotAnArchive);
    }
    EXPECT_EQ(database.Value("SELECT count(*) FROM albumgrab_photos"), "0");
}

/// A way of opening the archive that must fail before any photo is looked at.
struct RefusedCase {
    const char* name;
    /// The address, from the server's port and a database of the test's own.
    std::string (*address)(int port, const std::string& database);
    /// What must stand in the message after "database <database>: ".
    const char* reason;
};

std::string Base(const std::string& login, int port, const std::string& database) {
    return "postgresql://" + login + "@127.0.0.1:" + std::to_string(port) + "/" + database;
}

const RefusedCase kRefusedCases[] = {
    {"WrongPassword",
     [](int port, const std::string& db) { return Base("agtest:no%2Fsuch%40secret", port, db); },
     "password authentication failed for user \"agtest\""},
    {"UnknownUser",
     [](int port, const std::string& db) { return Base("nobody:no%2Fsuch%40secret", port, db); },
     "password authentication failed for user \"nobody\""},
    {"UnknownDatabase",
     [](int port, const std::string& db) {
         return Base("agtest:agtest-secret", port, db + "_missing");
     },
     "does not exist"},
    {"UnreachablePort",
     [](int, const std::string& db) {
         return Base("agtest:no%2Fsuch%40secret", agtest::ClosedPort(), db);
     },
     "Connection refused"},
    {"ReaderWithoutTheRightToAdd",
     [](int port, const std::string& db) { return Base("reader:re%2Fad%40er", port, db); },
     "no right to read and add rows of albumgrab_photos"},
    {"UserWithoutTheRightToMakeTheTable",
     [](int port, const std::string& db) { return Base("reader:re%2Fad%40er", port, db); },
     "permission denied for schema public"},
    {"SslRequiredOfAServerWithout",
     [](int port, const std::string& db) {
         return Base("agtest:agtest-secret", port, db) + "?sslmode=require";
     },
     "server does not support SSL, but SSL was required"},
};

class RefusedArchive : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedArchive, ExitsBeforeAnyPhotoNamingWhereAndWhyWithoutThePassword) {
    const RefusedCase& row = GetParam();
    const FreshDatabase database;
    const agtest::PgTestServer& server = agtest::SharedPgServer();
    pgtest::MakeRole("reader", "re/ad@er");
    if (std::string(row.name) == "ReaderWithoutTheRightToAdd") {
        database.Open(); // the table
        database.Value("GRANT SELECT ON albumgrab_photos TO reader");
    }
    const std::string address = row.address(server.Port(), database.Name());
    try {
        ag::archive::OpenDownloadArchive(address, pgtest::ShortLimits());
        FAIL() << "opened";
    } catch (const EArchiveError& error) {
        const std::string message = error.what();
        EXPECT_EQ(error.What(), Problem::CannotOpen) << message;
        const std::string path = address.substr(0, address.find('?'));
        const std::string where =
            "host 127.0.0.1 port " +
            path.substr(path.rfind(':') + 1, path.rfind('/') - path.rfind(':') - 1) + " database " +
            path.substr(path.rfind('/') + 1) + ": ";
        EXPECT_NE(message.find(where), std::string::npos) << message;
        EXPECT_NE(message.find(row.reason), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        for (const char* secret : {"secret", "re/ad@er", "re%2Fad%40er", "agtest-secret"})
            EXPECT_EQ(message.find(secret), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedArchive, testing::ValuesIn(kRefusedCases),
                         agtest::CaseName<RefusedCase>);

TEST(PostgresArchive, APasswordHoldingSlashAndAtIsGivenPercentEncoded) {
    const FreshDatabase database;
    const agtest::PgTestServer& server = agtest::SharedPgServer();
    pgtest::MakeRole("writer", "wr/it@er");
    database.Value("GRANT CREATE ON SCHEMA public TO writer");
    const std::string address = server.Address(database.Name(), "writer", "wr%2Fit%40er");
    const auto archive = ag::archive::OpenDownloadArchive(address, pgtest::ShortLimits());
    EXPECT_EQ(archive->Name(), "postgresql://writer:***@127.0.0.1:" +
                                   std::to_string(server.Port()) + "/" + database.Name());
    archive->Record(RecordOf(7));
    EXPECT_EQ(archive->Contains({KeyOf(7)}), std::vector<bool>{true});
}

/// A way that libpq has of its own to give the login, the address naming no password.
struct LoginSourceCase {
    const char* name;
    /// The variables to set, from the scratch folder (which holds the files it names), the
    /// server's port and the database.
    std::vector<std::pair<std::string, std::string>> (*variables)(const std::string& scratch,
                                                                  int port, const std::string& db);
    /// The address, from the port and the database.
    std::string (*address)(int port, const std::string& db);
};

const LoginSourceCase kLoginSources[] = {
    {"Pgpassword",
     [](const std::string&, int, const std::string&) {
         return std::vector<std::pair<std::string, std::string>>{
             {"PGPASSWORD", agtest::PgTestServer::kPassword}};
     },
     [](int port, const std::string& db) { return Base("agtest", port, db) + "?sslmode=disable"; }},
    {"PasswordFile",
     [](const std::string& scratch, int port, const std::string& db) {
         agtest::WriteFile(scratch + "/pgpass", "127.0.0.1:" + std::to_string(port) + ":" + db +
                                                    ":agtest:agtest-secret\n");
         ::chmod((scratch + "/pgpass").c_str(), 0600);
         return std::vector<std::pair<std::string, std::string>>{
             {"PGPASSFILE", scratch + "/pgpass"}};
     },
     [](int port, const std::string& db) { return Base("agtest", port, db); }},
    {"ServiceFile",
     [](const std::string& scratch, int port, const std::string& db) {
         agtest::WriteFile(scratch + "/services",
                           "[albums]\nhost=127.0.0.1\nport=" + std::to_string(port) +
                               "\ndbname=" + db + "\nuser=agtest\npassword=agtest-secret\n");
         return std::vector<std::pair<std::string, std::string>>{
             {"PGSERVICEFILE", scratch + "/services"}, {"PGSERVICE", "albums"}};
     },
     [](int, const std::string&) { return std::string("postgresql://"); }},
};

class LoginSource : public testing::TestWithParam<LoginSourceCase> {};

TEST_P(LoginSource, OpensTheArchiveAsLibpqReadsIt) {
    const LoginSourceCase& row = GetParam();
    const FreshDatabase database;
    const int port = agtest::SharedPgServer().Port();
    const QTemporaryDir scratch;
    std::vector<std::unique_ptr<agtest::ScopedVariable>> set;
    for (const auto& [name, value] :
         row.variables(scratch.path().toStdString(), port, database.Name()))
        set.push_back(std::make_unique<agtest::ScopedVariable>(name, value));
    const auto archive =
        ag::archive::OpenDownloadArchive(row.address(port, database.Name()), pgtest::ShortLimits());
    archive->Record(RecordOf(1));
    archive->Flush();
    EXPECT_EQ(database.Value("SELECT count(*) FROM albumgrab_photos"), "1");
}

INSTANTIATE_TEST_SUITE_P(Cases, LoginSource, testing::ValuesIn(kLoginSources),
                         agtest::CaseName<LoginSourceCase>);

TEST(PostgresArchive, APasswordThatLibpqCannotReadStaysOutOfItsReason) {
    const std::string address = "postgresql://agtest:se%zzcret@127.0.0.1:" +
                                std::to_string(agtest::SharedPgServer().Port()) + "/db";
    try {
        ag::archive::OpenDownloadArchive(address, pgtest::ShortLimits());
        FAIL() << "opened";
    } catch (const EArchiveError& error) {
        const std::string message = error.what();
        EXPECT_EQ(error.What(), Problem::CannotOpen);
        EXPECT_NE(message.find("invalid percent-encoded token"), std::string::npos) << message;
        EXPECT_NE(message.find("postgresql://agtest:***@127.0.0.1:"), std::string::npos) << message;
        EXPECT_EQ(message.find("zzcret"), std::string::npos) << message;
    }
}

} // namespace
