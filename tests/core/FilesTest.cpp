/*
 * Checks how files reach the disk and leave it again: photos staged under a hidden name and stored
 * by Commit(), bodies sent through a FileSink, page files that go with their object, and the
 * existence and folder helpers. Each test works in its own temporary folder and judges by the real
 * files there: contents, modes and names. Inner braces matter, since several checks hold only once
 * the object under test is destroyed. Two tests change state of the whole process, the file-size
 * limit with its signal and the environment, which has to be back in place before later tests run.
 */
#include "common/core/Exceptions.h"

#include "common/core/FileNameRules.h"
#include "common/core/FileSink.h"
#include "common/core/FileSystem.h"
#include "common/core/StagedFile.h"
#include "common/core/TempPageFile.h"
#include "tests/support/CaseName.h"
#include "tests/support/FolderListing.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using agtest::ReadFile;
using agtest::WriteFile;

// gtest builds a new fixture for each test, so each starts with an empty folder, and QTemporaryDir
// deletes it with whatever a failed test left there.
class Files : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string Path(const std::string& name) const {
        return dir.path().toStdString() + "/" + name;
    }
    // Hidden names are counted too, so a count of 1 beside a finished photo also proves that no
    // staged file was left.
    std::size_t EntryCount() const { return agtest::EntryNames(dir.path().toStdString()).size(); }
};

TEST_F(Files, StagedFileAppearsOnlyWhenCommitted) {
    const std::string target = Path("photo.jpg");
    {
        ag::StagedFile file(target);
        file.Write("junk", 4);
        // Clear() has to drop the four bytes already written; otherwise the stored photo would
        // read "junkimage".
        file.Clear();
        file.Write("image", 5);
        EXPECT_FALSE(ag::FileExists(target));
        EXPECT_TRUE(ag::FileExists(file.StagingPath()));
        file.Commit();
    }
    EXPECT_EQ(ReadFile(target), "image");
    EXPECT_EQ(EntryCount(), 1u);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // 0044 is the read bit of the group and of others, and either one is enough. With a umask of
    // 022 a new file gets 0644, which passes; a file left at 0600 would fail.
    EXPECT_NE(st.st_mode & 0044, 0u) << "a stored photo is readable like any new file";
}

// While it arrives, a photo is a hidden ".<name>.<six characters>.part" beside its target; a
// name too long for the additions is cut there, at a character boundary, and the photo is
// still stored under its whole name.
TEST_F(Files, StagedFileIsHiddenBesideItsTarget) {
    // With ".jpg" added, this name is exactly as long as a file name may be, so it is valid for
    // the target but has no room for the staging additions.
    const std::string longest(ag::kMaxFileNameBytes - 4, 'a');
    std::string cyrillic = "x"; // the 242nd byte ends a two-byte letter: the cut moves before it
    // With the "x" in front, 120 letters end at byte 1 + 120 * 2 = 241, and a cut at 242 would
    // split the next one. The whole name, with ".jpg", is 1 + 250 + 4 = 255 bytes.
    for (int i = 0; i < 125; ++i)
        cyrillic += "ж";
    struct Case {
        std::string name;
        std::string stagedName; ///< without its six random characters and ".part"
    };
    // The 242 comes from the limit: 1 for the leading dot, 242 of the name, 1 for the second dot,
    // 6 random characters and 5 for ".part" make 255. If the additions change length, both cut
    // positions here change with them.
    const std::vector<Case> cases = {
        {"photo.jpg", ".photo.jpg."},
        {longest + ".jpg", "." + (longest + ".jpg").substr(0, 242) + "."},
        {cyrillic + ".jpg", "." + cyrillic.substr(0, 241) + "."},
    };
    for (const Case& c : cases) {
        const std::string target = Path(c.name);
        ag::StagedFile file(target);
        file.Write("image", 5);
        const std::string staged = file.StagingPath();
        // rfind with position 0 can match only at the start, so this is a prefix test: the staged
        // file lies in the target's own folder.
        ASSERT_EQ(staged.rfind(dir.path().toStdString() + "/", 0), 0u) << staged;
        const std::string stagedName = staged.substr(staged.rfind('/') + 1);
        EXPECT_EQ(stagedName.substr(0, c.stagedName.size()), c.stagedName) << c.name;
        EXPECT_EQ(stagedName.size(), c.stagedName.size() + 6 + 5) << stagedName;
        EXPECT_TRUE(stagedName.ends_with(".part")) << stagedName;
        EXPECT_LE(stagedName.size(), ag::kMaxFileNameBytes);
        // The folder holds the staged file and nothing else, so the target's name does not exist
        // before the commit.
        EXPECT_EQ(agtest::EntryNames(dir.path().toStdString()),
                  std::vector<std::string>{stagedName});
        file.Commit();
        EXPECT_EQ(ReadFile(target), "image") << c.name;
        EXPECT_EQ(agtest::EntryNames(dir.path().toStdString()), std::vector<std::string>{c.name});
        // The next case expects a folder with a single entry, so this photo has to go first.
        ag::DeleteFileQuiet(target);
    }
}

TEST_F(Files, UncommittedStagedFileLeavesNothingAndKeepsTheOldFile) {
    const std::string target = Path("photo.jpg");
    WriteFile(target, "finished before");
    {
        // The object goes out of scope without Commit(), as it would when an exception ends a
        // download. The old photo must survive that, and the count below shows that the
        // half-written one is gone.
        ag::StagedFile file(target);
        file.Write("half", 4);
    }
    EXPECT_EQ(ReadFile(target), "finished before");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(Files, CommitReplacesAnExistingFile) {
    const std::string target = Path("photo.jpg");
    WriteFile(target, "old");
    ag::StagedFile file(target);
    file.Write("new", 3);
    // The file object is still alive when the target is read below, so Commit() itself must bring
    // all bytes to disk and cannot leave that to the destructor.
    file.Commit();
    EXPECT_EQ(ReadFile(target), "new");
}

/// A body as it arrives in pieces of the given sizes.
struct PiecesCase {
    // Becomes part of the gtest test name, so it must be unique and made of letters and digits.
    const char* name;
    std::vector<std::size_t> pieces;
};

class StagedFilePieces : public ::testing::TestWithParam<PiecesCase> {
protected:
    QTemporaryDir dir;
};

TEST_P(StagedFilePieces, StoresTheBodyByteForByte) {
    const std::string target = dir.path().toStdString() + "/photo.jpg";
    std::string body;
    {
        ag::StagedFile file(target);
        for (const std::size_t size : GetParam().pieces) {
            std::string piece(size, '\0');
            // A piece starts at a letter that depends on the bytes before it, then repeats every
            // seven bytes. After one piece of 16384 bytes the next starts at 'a' + 4, as 16384 %
            // 26 is 4, so pieces stored in the wrong order show up. body grows only after the
            // loop, which keeps the start letter fixed within a piece.
            for (char& c : piece)
                c = static_cast<char>('a' + body.size() % 26 + (&c - piece.data()) % 7);
            file.Write(piece.data(), piece.size());
            body += piece;
        }
        file.Commit();
    }
    EXPECT_EQ(ReadFile(target), body);
}

// Taken from the class, so the cases stay at the edges of the buffer when its size changes.
constexpr std::size_t kBuffer = ag::StagedFile::kBufferBytes;

// The cases sit around the moment when the buffer is full: reached exactly (kBuffer - 1, then 1),
// passed by one byte (kBuffer - 1, then 2), and pieces that equal or exceed the whole buffer, with
// and without bytes already waiting. "Empty" writes nothing and still expects a stored file of
// zero bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, StagedFilePieces,
    ::testing::Values(PiecesCase{"Empty", {}},
                      PiecesCase{"NetworkSizedPieces", {16384, 16384, 16384, 16384, 16384, 18080}},
                      PiecesCase{"FillsTheBufferExactly", {kBuffer - 1, 1, 5}},
                      PiecesCase{"OneByteOver", {kBuffer - 1, 2, 3}},
                      PiecesCase{"PieceLargerThanTheBuffer", {10, kBuffer + 1, 10}},
                      PiecesCase{"PieceOfTheBuffersSize", {kBuffer, kBuffer, 1}}),
    agtest::CaseName<PiecesCase>);

// The bytes wait in a buffer: a write refused by the system (here the file-size limit that
// ulimit -f sets) fails the commit, and the photo leaves nothing behind.
TEST_F(Files, StagedFileWhoseWriteIsRefusedFailsTheCommitAndLeavesNothing) {
    const std::string target = Path("photo.jpg");
    WriteFile(target, "finished before");
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Passing the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write fail with an error code instead.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = old;
    // Only the soft limit goes down. An ordinary process may raise it again up to the hard limit,
    // which the restore below relies on.
    limited.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is kept outside the block and asserted after the limit and the signal are
    // restored: a failing ASSERT leaves the test at once and would pass the small limit on to
    // later tests.
    std::optional<std::string> failure;
    {
        ag::StagedFile file(target);
        file.Write(std::string(600, 'x').data(), 600);
        // The two writes make 1200 bytes against a limit of 1000. Both stand outside the try, as
        // the error is expected from Commit().
        file.Write(std::string(600, 'y').data(), 600);
        try {
            file.Commit();
        } catch (const ag::EWriteError& e) {
            failure = e.what();
        }
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    ASSERT_TRUE(failure.has_value()) << "the commit passed";
    // The message names the staged file, not the target; only its beginning can be compared
    // because the rest is random.
    EXPECT_TRUE(failure->starts_with("Cannot write file " + Path(".photo.jpg."))) << *failure;
    EXPECT_EQ(ReadFile(target), "finished before");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(Files, StagedFileInAMissingOrFileFolderFailsWithTheTargetsName) {
    WriteFile(Path("plain"), "x");
    // One folder does not exist, the other is a regular file. Both must fail in the constructor,
    // with the target's name in the message and not the hidden one.
    for (const std::string& target : {Path("missing/photo.jpg"), Path("plain/photo.jpg")}) {
        try {
            ag::StagedFile file(target);
            FAIL() << target;
        } catch (const ag::EFCreateError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file " + target);
        }
    }
}

TEST_F(Files, FileSinkCreatesOrEmpties) {
    const std::string path = Path("page");
    // Longer than the new content, so a sink that overwrote without emptying would leave a tail
    // behind.
    WriteFile(path, "a long old content");
    {
        ag::FileSink sink(path);
        sink.Write("new", 3);
    }
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_THROW(ag::FileSink(Path("missing/page")), ag::EFCreateError);
}

/// Each try of a request starts with Clear(): whatever an earlier try wrote must go, whether the
/// sink opened the file or was handed a descriptor with bytes already in it.
TEST_F(Files, FileSinkClearLeavesOnlyWhatFollows) {
    struct Case {
        const char* name;
        std::vector<std::string> before; ///< written before Clear()
        bool handedDescriptor;           ///< the sink takes a descriptor holding "old"
    };
    for (const Case& c : {Case{"FreshFile", {}, false}, Case{"AfterOneWrite", {"abc"}, false},
                          Case{"AfterTwoWrites", {"abc", "defgh"}, false},
                          Case{"HandedDescriptorWithBytes", {}, true},
                          Case{"HandedDescriptorAfterWrites", {"abc"}, true}}) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(std::string("clear-") + c.name);
        // optional lets the case choose between the two constructors at run time while the sink
        // outlives the if.
        std::optional<ag::FileSink> sink;
        if (c.handedDescriptor) {
            WriteFile(path, "old");
            const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            // The descriptor stands after the 3 bytes of "old". Clear() must therefore rewind as
            // well as truncate: with truncation alone, "xy" would land at offset 3 behind three
            // zero bytes.
            ASSERT_EQ(::lseek(fd, 0, SEEK_END), 3);
            sink.emplace(fd, path);
        } else {
            sink.emplace(path);
        }
        for (const std::string& piece : c.before)
            sink->Write(piece.data(), piece.size());
        sink->Clear();
        sink->Write("xy", 2);
        sink->Close();
        EXPECT_EQ(ReadFile(path), "xy");
    }
}

TEST_F(Files, TempPageFileIsPrivateAndRemoved) {
    std::string path;
    {
        ag::TempPageFile page;
        path = page.Path();
        ASSERT_TRUE(ag::FileExists(path));
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // 0077 covers every permission of the group and of others; all of them must be off.
        EXPECT_EQ(st.st_mode & 0077, 0u);
        {
            ag::FileSink sink(path);
            sink.Write("page", 4);
        }
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0077, 0u) << "a fetch into the page file made it readable to others";
        // Made while the first page file still exists, so the two must get different names.
        ag::TempPageFile other;
        EXPECT_NE(other.Path(), path);
    }
    EXPECT_FALSE(ag::FileExists(path));
}

// The runtime folder (XDG_RUNTIME_DIR) is for small files of running programs, often in a
// memory of a few per cent of the machine's: a page file never goes there.
TEST_F(Files, TempPageFileGoesToTmpdirElseTmp) {
    const std::string tmp = Path("tmp");
    const std::string runtime = Path("runtime");
    ASSERT_TRUE(ag::CreateDirectoryLevel(tmp));
    ASSERT_TRUE(ag::CreateDirectoryLevel(runtime));
    // The temporary TempPageFile in the calls below lives until the end of the full expression, so
    // its path is still valid while this copies the folder part out.
    const auto folderOf = [](const std::string& path) { return path.substr(0, path.rfind('/')); };
    {
        const agtest::ScopedVariable a("TMPDIR", tmp), b("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(folderOf(ag::TempPageFile().Path()), tmp);
    }
    {
        const agtest::ScopedVariable a("TMPDIR", std::nullopt), b("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(folderOf(ag::TempPageFile().Path()), "/tmp");
    }
    {
        const agtest::ScopedVariable a("TMPDIR", ""), b("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(folderOf(ag::TempPageFile().Path()), "/tmp");
    }
}

TEST_F(Files, ExistenceTests) {
    WriteFile(Path("f"), "");
    EXPECT_TRUE(ag::FileExists(Path("f")));
    EXPECT_FALSE(ag::FileExists(dir.path().toStdString()));
    EXPECT_FALSE(ag::FileExists(Path("none")));
    EXPECT_TRUE(ag::DirectoryExists(dir.path().toStdString()));
    EXPECT_FALSE(ag::DirectoryExists(Path("f")));
    EXPECT_TRUE(ag::CreateDirectoryLevel(Path("d")));
    // "x" does not exist, and only the last level is ever made, so the call reports failure.
    EXPECT_FALSE(ag::CreateDirectoryLevel(Path("x/y")));
}

} // namespace
