// The PostgreSQL download archive as runs on several machines share it: two processes that
// start at once on an empty database, a page of photos looked up in one statement, and a
// server that goes away in the middle of a run.
#include "common/archive/ArchiveError.h"
#include "tests/postgres/PgArchiveFixtures.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using ag::archive::EArchiveError;
using pgtest::FreshDatabase;
using pgtest::KeysOf;
using pgtest::RecordOf;

/// Runs `body` in a child process; gives its pid. The child ends with status 0 when `body`
/// returns, 1 when it throws.
template <typename Body> pid_t InChild(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        int status = 0;
        try {
            body();
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "child: %s\n", failure.what());
            status = 1;
        }
        std::fflush(stderr);
        ::_exit(status);
    }
    return pid;
}

int StatusOf(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PostgresArchiveShared, TwoProcessesThatStartAtOnceOnAnEmptyDatabaseLoseAndDoubleNothing) {
    for (int round = 0; round < 5; ++round) {
        const FreshDatabase database;
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        std::vector<pid_t> children;
        for (int child = 0; child < 2; ++child) {
            children.push_back(InChild([&, child] {
                ::close(go[1]);
                char byte;
                // Both open the archive as the same byte's end reaches them.
                if (::read(go[0], &byte, 1) != 0)
                    throw std::runtime_error("no start");
                const auto archive = database.Open();
                // Overlapping halves: 1-150 and 51-200.
                for (int i = 1 + child * 50; i <= 150 + child * 50; ++i)
                    archive->Record(RecordOf(i));
                archive->Flush();
            }));
        }
        ::close(go[0]);
        ::close(go[1]);
        for (const pid_t child : children)
            EXPECT_EQ(StatusOf(child), 0) << "round " << round;
        EXPECT_EQ(database.Value("SELECT count(*) || ' ' || count(DISTINCT path) FROM "
                                 "albumgrab_photos"),
                  "200 200")
            << "round " << round;
    }
}

TEST(PostgresArchiveShared, APageOfPhotosIsLookedUpInOneStatement) {
    const FreshDatabase database;
    const auto archive = database.Open();
    archive->Record(RecordOf(3));
    database.Value("ALTER DATABASE " + database.Name() + " SET log_statement = 'all'");
    // The setting holds for sessions that start after it.
    const auto logged = database.Open();
    const std::string log = (agtest::SharedPgServer().Folder() / "log").string();
    const std::size_t before = agtest::ReadFile(log).size();
    const std::vector<bool> known = logged->Contains(KeysOf(1, 25));
    EXPECT_EQ(std::count(known.begin(), known.end(), true), 1);
    EXPECT_TRUE(known[2]);
    const std::string lines = agtest::ReadFile(log).substr(before);
    std::size_t statements = 0;
    for (auto at = lines.find(": SELECT k.n FROM unnest"); at != std::string::npos;
         at = lines.find(": SELECT k.n FROM unnest", at + 1))
        ++statements;
    EXPECT_EQ(statements, 1u) << lines;
}

TEST(PostgresArchiveShared, AConnectionLostInTheMiddleIsMadeAgainOncePerLoss) {
    agtest::PgTestServer server; // its own: it is stopped here
    server.Execute("CREATE DATABASE lost");
    const auto archive =
        ag::archive::OpenDownloadArchive(server.Address("lost"), pgtest::ShortLimits());
    archive->Record(RecordOf(1));

    // A restart between two calls: the next call reconnects and goes on.
    server.Stop();
    server.Start();
    archive->Record(RecordOf(2));
    EXPECT_EQ(archive->Contains(KeysOf(1, 3)), (std::vector<bool>{true, true, false}));

    // A server that stays away: the record fails, at the latest at the flush, naming where and
    // the photo, within the connect limit.
    server.Stop();
    const auto start = std::chrono::steady_clock::now();
    try {
        archive->Record(RecordOf(3));
        archive->Flush();
        FAIL() << "recorded";
    } catch (const EArchiveError& error) {
        EXPECT_EQ(error.What(), EArchiveError::Problem::Failed);
        const std::string where =
            "host 127.0.0.1 port " + std::to_string(server.Port()) + " database lost: ";
        EXPECT_NE(std::string(error.what()).find(where), std::string::npos) << error.what();
        EXPECT_EQ(std::string(error.what()).find(agtest::PgTestServer::kPassword),
                  std::string::npos);
        EXPECT_EQ(error.Unrecorded(), std::vector<std::string>{RecordOf(3).fileName});
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    // Back again: a new loss gets its own reconnect.
    server.Start();
    archive->Record(RecordOf(3));
    archive->Flush();
    EXPECT_EQ(server.Execute("SELECT count(*) FROM albumgrab_photos", "lost"), "3");
}

} // namespace
