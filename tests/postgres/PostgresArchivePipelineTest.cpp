// The PostgreSQL download archive's records in flight: a record waits for no answer, the
// records sent are confirmed at the flush, a failed one is named there, and those that a lost
// connection left unconfirmed are sent again on the new one.
#include "common/archive/ArchiveError.h"
#include "common/archive/PgConnection.h"
#include "tests/postgres/PgArchiveFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using ag::archive::EArchiveError;
using pgtest::FreshDatabase;
using pgtest::RecordOf;

/// A plain poll that counts the waits an archive asks of it.
class CountingWaiter final : public ag::archive::SocketWaiter {
public:
    bool Wait(int fd, bool forWrite, std::chrono::steady_clock::time_point until) override {
        ++waits;
        return poll_.Wait(fd, forWrite, until);
    }
    int waits = 0;

private:
    ag::archive::PollWaiter poll_;
};

/// A session of its own that holds the archive's table against every insert until Release.
class TableLock {
public:
    explicit TableLock(const std::string& address) : connection_(address, {}, waiter_, {}) {
        connection_.Connect();
        connection_.Run("BEGIN; LOCK TABLE albumgrab_photos IN EXCLUSIVE MODE");
    }
    void Release() { connection_.Run("COMMIT"); }

private:
    ag::archive::PollWaiter waiter_;
    ag::archive::PgConnection connection_;
};

TEST(PostgresArchivePipeline, RecordsWaitForNoAnswerAndAreAllConfirmedAtTheFlush) {
    const FreshDatabase database;
    CountingWaiter waiter;
    ag::archive::ArchiveOptions options = pgtest::ShortLimits();
    options.waiter = &waiter;
    const auto archive = database.Open(options);
    // Every insert waits for the lock on the server: a record that waited for its answer
    // would wait for the statement timeout.
    TableLock lock(database.Address());
    waiter.waits = 0;
    constexpr int kRecords = 300;
    for (int i = 1; i <= kRecords; ++i)
        archive->Record(RecordOf(i));
    EXPECT_EQ(waiter.waits, 0);
    EXPECT_EQ(database.Value("SELECT count(*) FROM albumgrab_photos"), "0");
    lock.Release();
    archive->Flush();
    EXPECT_EQ(database.Value("SELECT count(*) FROM albumgrab_photos"), std::to_string(kRecords));
    // A look-up reads its answer after those of the records before it.
    archive->Record(RecordOf(kRecords + 1));
    EXPECT_EQ(archive->Contains({pgtest::KeyOf(kRecords + 1)}), std::vector<bool>{true});
}

TEST(PostgresArchivePipeline, APendingRecordThatFailsIsNamedAtTheLatestAtTheFlush) {
    const FreshDatabase database;
    const auto archive = database.Open();
    database.Value("ALTER TABLE albumgrab_photos ADD CONSTRAINT not_seven "
                   "CHECK (path <> '/photo/7?size=l')");
    std::vector<std::string> named;
    // The photos given to Record: the failure may surface at record 7's own call or later.
    int given = 0;
    try {
        while (given < 10)
            archive->Record(RecordOf(++given));
        archive->Flush();
        FAIL() << "recorded";
    } catch (const EArchiveError& error) {
        EXPECT_EQ(error.What(), EArchiveError::Problem::Failed);
        EXPECT_NE(std::string(error.what()).find("not_seven"), std::string::npos) << error.what();
        named = error.Unrecorded();
    }
    EXPECT_NE(std::find(named.begin(), named.end(), RecordOf(7).fileName), named.end());
    // Every photo given and not named is recorded (one named may be too: its answer was not
    // in).
    EXPECT_GE(given, 7);
    for (int i = 1; i <= given; ++i) {
        if (std::find(named.begin(), named.end(), RecordOf(i).fileName) != named.end())
            continue;
        EXPECT_EQ(database.Value("SELECT count(*) FROM albumgrab_photos WHERE file = '" +
                                 RecordOf(i).fileName + "'"),
                  "1")
            << i;
    }
    // The archive goes on.
    archive->Record(RecordOf(11));
    archive->Flush();
    EXPECT_EQ(database.Value("SELECT count(*) FROM albumgrab_photos WHERE file = 'photo 11.jpg'"),
              "1");
}

TEST(PostgresArchivePipeline, RecordsPendingWhenTheConnectionIsLostAreSentAgainOnTheNewOne) {
    agtest::PgTestServer server; // its own: it is stopped here
    server.Execute("CREATE DATABASE pending");
    const auto archive =
        ag::archive::OpenDownloadArchive(server.Address("pending"), pgtest::ShortLimits());
    constexpr int kRecords = 40;
    {
        // The server never answers these before it stops.
        TableLock lock(server.Address("pending"));
        for (int i = 1; i < kRecords; ++i)
            archive->Record(RecordOf(i));
        server.Stop();
    }
    server.Start();
    archive->Record(RecordOf(kRecords));
    archive->Flush();
    EXPECT_EQ(server.Execute("SELECT count(*) || ' ' || count(DISTINCT path) FROM "
                             "albumgrab_photos",
                             "pending"),
              std::to_string(kRecords) + " " + std::to_string(kRecords));
}

} // namespace
