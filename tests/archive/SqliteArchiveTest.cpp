#include "common/archive/SqliteArchive.h"
#include "common/archive/ArchiveError.h"
#include "common/archive/OpenDownloadArchive.h"
#include "common/core/Exceptions.h"
#include "tests/archive/ArchiveFixtures.h"
#include "tests/support/CaseName.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>

namespace {

using ag::archive::ArchiveOptions;
using ag::archive::EArchiveError;
using ag::archive::OpenDownloadArchive;
using agtest::PrintTo;
using archivetest::KeyOf;
using archivetest::KeysOf;
using archivetest::Query;
using archivetest::RecordOf;
using archivetest::Scratch;
using archivetest::WriteLock;
using Problem = EArchiveError::Problem;
using namespace std::chrono_literals;

TEST(SqliteArchive, CreatesItsFoldersAndKeepsEachRecordAcrossOpenings) {
    const Scratch scratch;
    const std::string path = scratch.Path("a/b/archive.sqlite");
    {
        const auto archive = OpenDownloadArchive(path, {});
        EXPECT_EQ(archive->Name(), path);
        EXPECT_EQ(archive->Contains(KeysOf(1, 2)), (std::vector<bool>{false, false}));
        archive->Record(RecordOf(1));
        EXPECT_EQ(archive->Contains(KeysOf(0, 3)), (std::vector<bool>{false, true, false}));
    }
    const auto again = OpenDownloadArchive(path, {});
    EXPECT_EQ(again->Contains({KeyOf(2), KeyOf(1), KeyOf(1)}),
              (std::vector<bool>{false, true, true}));
    EXPECT_TRUE(again->Contains({}).empty());
    EXPECT_EQ(Query(path, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    EXPECT_EQ(Query(path, "SELECT layout || '|' || host || '|' || path || '|' || album || '|' || "
                          "file || '|' || bytes || '|' || stored FROM photos"),
              std::vector<std::string>{"albumgrab|photos.example|/users/ann/1/photo/1/|"
                                       "http://ann:***@photos.example/users/ann/1/|Photo 1.jpg|"
                                       "1001|2027-01-15T08:00:00Z"});
}

TEST(SqliteArchive, KeysDifferingInAnyPartAreApart) {
    const Scratch scratch;
    const auto archive = OpenDownloadArchive(scratch.Path("archive.sqlite"), {});
    archive->Record(RecordOf(1));
    const ag::archive::ArchiveKey& key = KeyOf(1);
    EXPECT_EQ(
        archive->Contains(
            {ag::archive::ArchiveKey("albumgrab-legacy", key.Host(), key.PathAndQuery()),
             ag::archive::ArchiveKey(key.Layout(), "other.example", key.PathAndQuery()),
             ag::archive::ArchiveKey(key.Layout(), key.Host(), key.PathAndQuery() + "?a=1"), key}),
        (std::vector<bool>{false, false, false, true}));
}

TEST(SqliteArchive, APhotoRecordedTwiceKeepsItsFirstRecord) {
    const Scratch scratch;
    const std::string path = scratch.Path("archive.sqlite");
    const auto archive = OpenDownloadArchive(path, {});
    archive->Record(RecordOf(1));
    ag::archive::ArchiveRecord second = RecordOf(1);
    second.fileName = "Elsewhere.jpg";
    archive->Record(second);
    EXPECT_EQ(Query(path, "SELECT file FROM photos"), std::vector<std::string>{"Photo 1.jpg"});
}

TEST(SqliteArchive, AnEmptyFileIsANewArchive) {
    const Scratch scratch;
    const std::string path = scratch.Path("archive.sqlite");
    ASSERT_TRUE(agtest::WriteFile(path, ""));
    OpenDownloadArchive(path, {})->Record(RecordOf(1));
    EXPECT_EQ(Query(path, "SELECT count(*) FROM photos"), std::vector<std::string>{"1"});
}

TEST(SqliteArchive, ALeadingTildeIsTheHomeFolder) {
    const Scratch scratch;
    const agtest::ScopedVariable home("HOME", scratch.Path("home"));
    const auto archive = OpenDownloadArchive("~/sync/archive.sqlite", {});
    EXPECT_EQ(archive->Name(), "~/sync/archive.sqlite");
    archive->Record(RecordOf(1));
    EXPECT_EQ(Query(scratch.Path("home/sync/archive.sqlite"), "SELECT count(*) FROM photos"),
              std::vector<std::string>{"1"});
}

TEST(OpenDownloadArchive, RoutesDatabaseAddressesAwayFromFiles) {
    using ag::archive::ArchiveStore;
    EXPECT_EQ(ag::archive::StoreOf("postgresql://u:pw@db/ag"), ArchiveStore::PostgreSql);
    EXPECT_EQ(ag::archive::StoreOf("POSTGRES://db/ag"), ArchiveStore::PostgreSql);
    EXPECT_EQ(ag::archive::StoreOf("postgresql:archive"), ArchiveStore::SqliteFile);
    EXPECT_EQ(ag::archive::StoreOf("./postgres://x"), ArchiveStore::SqliteFile);
    EXPECT_EQ(ag::archive::ArchiveName("postgresql://u:pw@db/ag"), "postgresql://u:***@db/ag");
    EXPECT_EQ(ag::archive::ArchiveName("dir/u:pw@x.sqlite"), "dir/u:pw@x.sqlite");
}

// ---- Files that are no archive: refused before anything is written, left as they were.

/// Makes what stands at `path` in a scratch folder; gives the bytes to find there afterwards.
using Setup = std::function<std::string(const std::string& path)>;

std::string WriteBytes(const std::string& path, const std::string& bytes) {
    agtest::WriteFile(path, bytes);
    return bytes;
}

/// An archive of many photos with the page after its first two overwritten.
std::string DamagedArchive(const std::string& path) {
    {
        const auto archive = OpenDownloadArchive(path, {});
        for (int i = 0; i < 400; ++i)
            archive->Record(RecordOf(i));
    }
    std::string bytes = agtest::ReadFile(path);
    for (std::size_t i = 2 * 4096; i < 3 * 4096 && i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(0xA5);
    return WriteBytes(path, bytes);
}

/// A SQLite database of another program.
std::string OtherDatabase(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('mine')", nullptr,
                 nullptr, nullptr);
    sqlite3_close(db);
    return agtest::ReadFile(path);
}

struct RefusedRow {
    const char* name;
    Setup setup;
    Problem problem;
};

const RefusedRow kRefusedRows[] = {
    {"text_file", [](const std::string& p) { return WriteBytes(p, "my notes\n"); },
     Problem::NotAnArchive},
    {"other_program_database", OtherDatabase, Problem::NotAnArchive},
    {"damaged_archive", DamagedArchive, Problem::Corrupt},
    {"header_only",
     [](const std::string& p) {
         return WriteBytes(p, std::string("SQLite format 3\0", 16) + std::string(200, 'x'));
     },
     Problem::Corrupt},
    {"folder",
     [](const std::string& p) {
         std::filesystem::create_directory(p);
         return std::string("<folder>");
     },
     Problem::IsAFolder},
    {"parent_is_a_file",
     [](const std::string& p) {
         WriteBytes(p, "a file");
         return std::string("a file");
     },
     Problem::CannotOpen},
};

class RefusedArchive : public testing::TestWithParam<RefusedRow> {};

TEST_P(RefusedArchive, NamesTheFileAndLeavesItAsItWas) {
    const RefusedRow& row = GetParam();
    const Scratch scratch;
    const std::string made = scratch.Path("archive.sqlite");
    const std::string before = row.setup(made);
    // A file standing where a folder of the path should be.
    const std::string path =
        row.problem == Problem::CannotOpen ? made + "/sub/archive.sqlite" : made;
    try {
        OpenDownloadArchive(path, {});
        ADD_FAILURE() << "opened";
    } catch (const EArchiveError& error) {
        EXPECT_EQ(error.What(), row.problem) << error.what();
        EXPECT_EQ(error.Name(), path);
        EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
    EXPECT_EQ(std::filesystem::is_directory(made) ? "<folder>" : agtest::ReadFile(made), before);
    EXPECT_FALSE(std::filesystem::exists(made + "-wal"));
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedArchive, testing::ValuesIn(kRefusedRows),
                         agtest::CaseName<RefusedRow>);

TEST(SqliteArchive, AFileThatCannotBeWrittenIsRefused) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes a read-only file";
    const Scratch scratch;
    const std::string path = scratch.Path("archive.sqlite");
    OpenDownloadArchive(path, {})->Record(RecordOf(1));
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    try {
        OpenDownloadArchive(path, {});
        ADD_FAILURE() << "opened";
    } catch (const EArchiveError& error) {
        EXPECT_EQ(error.What(), Problem::CannotOpen);
    }
}

// ---- Another process holding the archive.

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(SqliteArchive, WaitsForAWriterAsLongAsItMayThenSaysItIsBusy) {
    const Scratch scratch;
    const std::string path = scratch.Path("archive.sqlite");
    ArchiveOptions options;
    options.busyWait = 400ms;
    const auto archive = OpenDownloadArchive(path, options);
    WriteLock lock(path);
    ASSERT_TRUE(lock.Held());
    // An archive set up already opens while another process writes it.
    const auto opening = std::chrono::steady_clock::now();
    EXPECT_NO_THROW(OpenDownloadArchive(path, options));
    EXPECT_LT(SecondsSince(opening), 0.3);
    // Readers never wait for the writer, and do not see what it has not committed.
    EXPECT_EQ(archive->Contains({ag::archive::ArchiveKey("albumgrab", "held.example", "/p")}),
              std::vector<bool>{false});
    const auto start = std::chrono::steady_clock::now();
    try {
        archive->Record(RecordOf(1));
        ADD_FAILURE() << "recorded past a held lock";
    } catch (const EArchiveError& error) {
        EXPECT_EQ(error.What(), Problem::Busy);
        EXPECT_EQ(error.Name(), path);
    }
    EXPECT_GE(SecondsSince(start), 0.4);
    EXPECT_LT(SecondsSince(start), 5.0);
    // Once the writer is gone the same archive records again.
    lock.Release();
    archive->Record(RecordOf(1));
    EXPECT_EQ(archive->Contains({KeyOf(1)}), std::vector<bool>{true});
}

TEST(SqliteArchive, AStopRequestEndsTheWaitAtOnce) {
    const Scratch scratch;
    const std::string path = scratch.Path("archive.sqlite");
    const auto start = std::chrono::steady_clock::now();
    ArchiveOptions options;
    options.stopRequested = [start] { return SecondsSince(start) > 0.2; };
    const auto archive = OpenDownloadArchive(path, options);
    const WriteLock lock(path);
    ASSERT_TRUE(lock.Held());
    EXPECT_THROW(archive->Record(RecordOf(1)), ag::EInterrupted);
    EXPECT_LT(SecondsSince(start), 2.0);
}

TEST(SqliteArchive, AWriterLeavingInTimeLetsTheRecordThrough) {
    const Scratch scratch;
    const std::string path = scratch.Path("archive.sqlite");
    WriteLock* held = nullptr;
    ArchiveOptions options;
    // The lock is let go from within the wait itself, after a few naps.
    int asked = 0;
    options.stopRequested = [&] {
        if (++asked == 5 && held)
            held->Release();
        return false;
    };
    const auto archive = OpenDownloadArchive(path, options);
    WriteLock lock(path);
    ASSERT_TRUE(lock.Held());
    held = &lock;
    archive->Record(RecordOf(1));
    EXPECT_GE(asked, 5);
    EXPECT_EQ(Query(path, "SELECT count(*) FROM photos"), std::vector<std::string>{"2"});
}

} // namespace
