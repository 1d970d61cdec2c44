// Reading the files the command line takes: a list of albums (-i) and a cookies file
// (--cookies), line by line within their caps.

#include "common/cli/AlbumList.h"

#include "common/cli/CommandLineOptions.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <unistd.h>
#include <variant>
#include <vector>

namespace {

using ag::cli::AlbumList;
using ag::cli::AlbumListEntry;
using ag::cli::AlbumListProblem;
using ag::cli::kMaxCookieLineBytes;
using ag::cli::kMaxListLineBytes;

const std::string kBom = "\xEF\xBB\xBF";

/// A temporary folder for the files of one test.
class TempFolder {
public:
    TempFolder() {
        char name[] = "/tmp/list-read-XXXXXX";
        path_ = mkdtemp(name);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    /// Writes `text` into the file `name` of the folder and gives its path.
    std::string Write(const std::string& name, const std::string& text) const {
        const std::string file = path_ + "/" + name;
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        return file;
    }

private:
    std::string path_;
};

std::vector<AlbumListEntry> EntriesOf(AlbumList& list) {
    std::vector<AlbumListEntry> entries;
    while (std::optional<AlbumListEntry> entry = list.Next())
        entries.push_back(*entry);
    return entries;
}

// --- The list -------------------------------------------------------------------------------

struct Entry {
    std::string address;
    std::string folder;
    std::int64_t line;
};

struct ListCase {
    const char* name;
    std::string text;
    std::vector<Entry> entries;    ///< when it can be read
    std::int64_t tooLongLine = 0;  ///< else the line too long
    std::string tooLongStart = {}; ///< and its start
};

using agtest::PrintTo;

/// Each case is read from a regular file and from a pipe.
class AlbumListOpen : public testing::TestWithParam<std::tuple<ListCase, agtest::Named<bool>>> {
protected:
    void TearDown() override {
        if (writer_.joinable())
            writer_.join();
    }
    /// A path that reads `text`: a file, or a pipe written by a thread.
    std::string PathOf(const std::string& text, bool pipe) {
        if (!pipe)
            return folder_.Write("list.txt", text);
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        writer_ = std::thread([text, fd = ends[1]] {
            (void)!write(fd, text.data(), text.size());
            close(fd);
        });
        readEnd_ = ends[0];
        return "/proc/self/fd/" + std::to_string(ends[0]);
    }
    TempFolder folder_;
    std::thread writer_;
    int readEnd_ = -1;
};

TEST_P(AlbumListOpen, CountsAndGivesTheEntriesOrTheLongLine) {
    const auto& [c, source] = GetParam();
    const bool pipe = source.value;
    auto opened = AlbumList::Open(PathOf(c.text, pipe));
    if (readEnd_ >= 0)
        close(readEnd_);
    if (c.tooLongLine != 0) {
        ASSERT_TRUE(std::holds_alternative<AlbumListProblem>(opened));
        const AlbumListProblem& problem = std::get<AlbumListProblem>(opened);
        EXPECT_EQ(problem.line, c.tooLongLine);
        EXPECT_EQ(problem.error, 0);
        EXPECT_EQ(problem.start, c.tooLongStart.substr(0, kMaxListLineBytes));
        return;
    }
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<AlbumList>>(opened));
    AlbumList& list = *std::get<std::unique_ptr<AlbumList>>(opened);
    EXPECT_EQ(list.Count(), static_cast<std::int64_t>(c.entries.size()));
    const std::vector<AlbumListEntry> entries = EntriesOf(list);
    ASSERT_EQ(entries.size(), c.entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].address, c.entries[i].address) << i;
        EXPECT_EQ(entries[i].folder, c.entries[i].folder) << i;
        EXPECT_EQ(entries[i].line, c.entries[i].line) << i;
    }
}

const std::string kLongLine = "http://h/users/u/1/" + std::string(kMaxListLineBytes, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, AlbumListOpen,
    testing::Combine(
        testing::Values(
            ListCase{"Empty", "", {}},
            ListCase{"AddressesCommentsAndBlankLines",
                     "# albums\n  http://h/a/ \t\r\n\n \t \n  # no\nnot an address\nhttp://h/b",
                     {{"http://h/a/", "", 2}, {"not an address", "", 6}, {"http://h/b", "", 7}}},
            ListCase{"ByteOrderMark",
                     kBom + "http://h/a/\n" + kBom + "http://h/b/\n",
                     {{"http://h/a/", "", 1}, {kBom + "http://h/b/", "", 2}}},
            ListCase{"ByteOrderMarkBeforeAComment", kBom + "#http://h/a/\n", {}},
            ListCase{"FolderAfterATab",
                     "http://h/a/\tMy album\r\n  http://h/b/ \t  b \t\nhttp://h/c/\t\t\n"
                     "http://h/d/\tx\ty\n",
                     {{"http://h/a/", "My album", 1},
                      {"http://h/b/", "b", 2},
                      {"http://h/c/", "", 3},
                      {"http://h/d/", "x\ty", 4}}},
            ListCase{"LineOfTheCap",
                     std::string(kMaxListLineBytes, 'y') + "\r\n",
                     {{std::string(kMaxListLineBytes, 'y'), "", 1}}},
            ListCase{"LineTooLong",
                     "http://h/a/\n#\n" + kLongLine + "\nhttp://h/b/\n",
                     {},
                     3,
                     kLongLine},
            ListCase{"CommentTooLong", "#" + kLongLine, {}, 1, "#" + kLongLine}),
        testing::Values(agtest::Named<bool>{"File", false}, agtest::Named<bool>{"Pipe", true})),
    agtest::CaseName<AlbumListOpen::ParamType>);

TEST(AlbumListOpen, FileThatCannotBeReadIsAProblem) {
    for (const auto& [path, error] :
         {std::pair{"/nonexistent/list", ENOENT}, std::pair{"/", EISDIR}}) {
        auto opened = AlbumList::Open(path);
        ASSERT_TRUE(std::holds_alternative<AlbumListProblem>(opened)) << path;
        EXPECT_EQ(std::get<AlbumListProblem>(opened).line, 0) << path;
        EXPECT_EQ(std::get<AlbumListProblem>(opened).error, error) << path;
    }
}

/// A list file is read again as its albums are asked for: what it holds then counts, and a
/// line that has grown too long since is a failure that names it.
TEST(AlbumListOpen, FileIsReadAgainAsItsAlbumsRun) {
    TempFolder folder;
    const std::string path = folder.Write("list.txt", "http://h/a/\nhttp://h/b/\nhttp://h/c/\n");
    auto opened = AlbumList::Open(path);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<AlbumList>>(opened));
    AlbumList& list = *std::get<std::unique_ptr<AlbumList>>(opened);
    ASSERT_EQ(list.Count(), 3);
    // Rewritten in place: the reader holds the same file.
    std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out)
        << "http://h/A/\n" + kLongLine + "\n";
    const std::optional<AlbumListEntry> first = list.Next();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->address, "http://h/A/");
    try {
        list.Next();
        FAIL() << "a line too long was read";
    } catch (const AlbumList::ReadFailure& failure) {
        EXPECT_EQ(failure.Problem().line, 2);
        EXPECT_EQ(failure.Problem().start, kLongLine.substr(0, kMaxListLineBytes));
    }

    // Fewer entries than were counted: the list ends.
    const std::string shrinking = folder.Write("short.txt", "http://h/a/\nhttp://h/b/\n");
    auto second = AlbumList::Open(shrinking);
    AlbumList& shorter = *std::get<std::unique_ptr<AlbumList>>(second);
    ASSERT_EQ(truncate(shrinking.c_str(), 12), 0);
    EXPECT_EQ(EntriesOf(shorter).size(), 1u);
    EXPECT_FALSE(shorter.Next().has_value());
}

// --- Bad usage of both files ----------------------------------------------------------------

ag::cli::ParsedCommandLine Parse(std::vector<std::string> arguments) {
    ag::cli::ProgramInfo program;
    program.name = "albumgrab";
    program.albumExample = "http://example.org/users/u/1/";
    arguments.insert(arguments.begin(), program.name);
    return ag::cli::ParseCommandLine(program, arguments);
}

struct FileUsageCase {
    const char* name;
    bool cookies; ///< the file is --cookies, else -i
    std::string text;
    std::string path = {};                     ///< a file of the system in place of the text
    std::string message;                       ///< after "<path>"; "" for none (the file is good)
    std::vector<std::string> cookieLines = {}; ///< for a good cookies file: what the job gets
};

class FileUsage : public testing::TestWithParam<FileUsageCase> {};

const std::string kCookie = "127.0.0.1\tFALSE\t/\tFALSE\t0\tpass\tsesame";
/// The escaped start of a line of NUL bytes, as a message shows it.
std::string Nuls(int n) {
    std::string shown;
    for (int i = 0; i < n; ++i)
        shown += "\\000";
    return shown;
}

TEST_P(FileUsage, LongLineIsBadUsageNamingTheFileAndTheLine) {
    const FileUsageCase& c = GetParam();
    TempFolder folder;
    const std::string path = c.path.empty() ? folder.Write("file", c.text) : c.path;
    const auto parsed = c.cookies ? Parse({"--cookies", path, "http://h/users/u/1/", "out"})
                                  : Parse({"-i", path, "out"});
    if (c.message.empty()) {
        ASSERT_TRUE(parsed.invocation.has_value()) << parsed.err;
        EXPECT_EQ(parsed.invocation->cookies, c.cookieLines);
        return;
    }
    EXPECT_FALSE(parsed.invocation.has_value());
    EXPECT_EQ(parsed.exitStatus, 2);
    const std::string named = c.cookies ? "the cookies file '" + path + "'" : path;
    const std::string line = parsed.err.substr(0, parsed.err.find('\n'));
    EXPECT_EQ(line, "albumgrab: " + std::string(c.message).replace(c.message.find("@"), 1, named))
        << parsed.err;
    // The line is shown cut, never whole.
    EXPECT_LT(parsed.err.size(), 1500u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileUsage,
    testing::Values(
        FileUsageCase{"ListLineTooLong", false, "http://h/users/u/1/\n" + kLongLine + "\n", "",
                      "line 2 of @ is longer than 8192 bytes: " + kLongLine.substr(0, 300) + "…"},
        FileUsageCase{"ListLineWithAPassword", false, "http://user:secret@h/users/u/1/" + kLongLine,
                      "",
                      "line 1 of @ is longer than 8192 bytes: " +
                          ("http://user:***@h/users/u/1/" + kLongLine).substr(0, 300) + "…"},
        FileUsageCase{"ListOfNuls", false, "", "/dev/zero",
                      "line 1 of @ is longer than 8192 bytes: " + Nuls(300) + "…"},
        // A cookie's value is a secret: a line too long shows the fields before it alone.
        FileUsageCase{"CookieLineTooLong", true,
                      kCookie + "\n" + "h\tFALSE\t/\tFALSE\t0\tsid\t" +
                          std::string(kMaxCookieLineBytes, 'c'),
                      "",
                      "line 2 of @ is longer than 16384 bytes: "
                      "h\\011FALSE\\011/\\011FALSE\\0110\\011sid\\011***"},
        FileUsageCase{"CookieLineTooLongWithFewFields", true,
                      "h\tFALSE\t" + std::string(kMaxCookieLineBytes, 'c'), "",
                      "line 1 of @ is longer than 16384 bytes: h\\011***"},
        FileUsageCase{"CookieLineTooLongWithoutATab", true,
                      std::string(kMaxCookieLineBytes + 1, 'c'), "",
                      "line 1 of @ is longer than 16384 bytes: ***"},
        FileUsageCase{"CookiesOfNuls", true, "", "/dev/zero",
                      "line 1 of @ is longer than 16384 bytes: ***"},
        FileUsageCase{"CookiesFolder", true, "", "/", "cannot read @: Is a directory"},
        FileUsageCase{"CookieLineOfTheCap",
                      true,
                      kBom + kCookie + "\r\n" + std::string(kMaxCookieLineBytes, 'c') + "\n",
                      "",
                      "",
                      {kCookie, std::string(kMaxCookieLineBytes, 'c')}}),
    agtest::CaseName<FileUsageCase>);

} // namespace
