// The archive shared by processes at once: two writers, and a writer killed as it writes.

#include "common/archive/OpenDownloadArchive.h"
#include "tests/archive/ArchiveFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using ag::archive::OpenDownloadArchive;
using archivetest::KeysOf;
using archivetest::Query;
using archivetest::RecordOf;
using archivetest::Scratch;

/// Starts a process that opens the archive at `path` and records photos first..first+count-1
/// one by one, as a run records its photos; its exit status is 0 once all are recorded.
pid_t StartWriter(const std::string& path, int first, int count) {
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    int status = 0;
    try {
        const auto archive = OpenDownloadArchive(path, {});
        for (int i = first; i < first + count; ++i) {
            if (!archive->Contains(KeysOf(i, 1))[0])
                archive->Record(RecordOf(i));
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "writer %d: %s\n", first, failure.what());
        status = 1;
    }
    ::_exit(status);
}

int ExitOf(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(SqliteArchiveProcesses, TwoWritersAtOnceLoseAndDoubleNoRecord) {
    const Scratch scratch;
    // Neither finds the file: both set up the same new archive at once too.
    const std::string path = scratch.Path("shared/archive.sqlite");
    const pid_t one = StartWriter(path, 0, 1500);
    const pid_t two = StartWriter(path, 1000, 1500);
    EXPECT_EQ(ExitOf(one), 0);
    EXPECT_EQ(ExitOf(two), 0);
    EXPECT_EQ(Query(path, "SELECT count(*) || ' ' || count(DISTINCT path) FROM photos"),
              std::vector<std::string>{"2500 2500"});
    const std::vector<bool> known = OpenDownloadArchive(path, {})->Contains(KeysOf(0, 2501));
    EXPECT_EQ(std::count(known.begin(), known.end() - 1, true), 2500);
    EXPECT_FALSE(known.back());
    EXPECT_EQ(Query(path, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

TEST(SqliteArchiveProcesses, AWriterKilledAsItWritesLeavesWholeRecordsOnly) {
    const Scratch scratch;
    const std::string path = scratch.Path("archive.sqlite");
    const pid_t writer = StartWriter(path, 0, 1'000'000);
    // Killed once it has recorded a few hundred, in the middle of what it does next.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::vector<std::string> count = Query(path, "SELECT count(*) FROM photos");
        if (count.size() == 1 && count[0].find_first_not_of("0123456789") == std::string::npos &&
            std::stoi(count[0]) >= 300)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(writer, SIGKILL);
    EXPECT_EQ(ExitOf(writer), 128 + SIGKILL);

    // The archive opens as it was left; the photos recorded are the first ones, each whole.
    const auto archive = OpenDownloadArchive(path, {});
    const std::vector<std::string> rows = Query(path, "SELECT count(*) FROM photos");
    ASSERT_EQ(rows.size(), 1u);
    const int recorded = std::stoi(rows[0]);
    EXPECT_GE(recorded, 300);
    const std::vector<bool> known = archive->Contains(KeysOf(0, recorded + 1));
    EXPECT_EQ(std::count(known.begin(), known.end(), true), recorded);
    EXPECT_FALSE(known.back());
    EXPECT_EQ(Query(path, "SELECT count(*) FROM photos WHERE file = 'Photo ' || "
                          "substr(path, 20, length(path) - 20) || '.jpg' AND bytes = 1000 + "
                          "substr(path, 20, length(path) - 20)"),
              std::vector<std::string>{std::to_string(recorded)});
    // A rerun records the rest where the killed one stopped.
    archive->Record(RecordOf(recorded));
    EXPECT_EQ(Query(path, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

} // namespace
