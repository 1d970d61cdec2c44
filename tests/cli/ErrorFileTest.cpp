// The error file (--error-file): its records as lines that a list (-i) reads back, the mode
// that keeps a password to its owner, and records appended at once by several writers.

#include "common/cli/ErrorFile.h"

#include "common/cli/AlbumList.h"
#include "tests/support/CaseName.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <variant>
#include <vector>

namespace {

using ag::cli::ErrorFile;
using ag::cli::ErrorFileRecord;

/// 2027-01-04T13:54:40Z.
const std::chrono::system_clock::time_point kTime{std::chrono::seconds(1799070880)};

// One record with the exact text ErrorFileRecordText must give for it, line ends included.
struct RecordCase {
    const char* name;
    ErrorFileRecord record;
    std::string text;
};

using agtest::PrintTo;

class RecordTexts : public testing::TestWithParam<RecordCase> {};

TEST_P(RecordTexts, AreACommentLineAndAListLine) {
    EXPECT_EQ(ag::cli::ErrorFileRecordText(GetParam().record), GetParam().text);
}

// A tab parts the address from the folder, and a record without a folder has no tab at all. The
// reason has to stay on its "#" line, so control characters in it become three-digit octal
// escapes: a newline gives \012, a tab \011, ESC \033. A password is masked as *** in the reason
// but stays in the address line, which is what a later run reads.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordTexts,
    testing::Values(
        RecordCase{"WithFolder",
                   {kTime, 4, "2 photos not stored", "http://h/users/u/1/", "1"},
                   "# 2027-01-04T13:54:40Z exit 4: 2 photos not stored\nhttp://h/users/u/1/\t1\n"},
        RecordCase{"WithoutFolder",
                   {kTime, 1, "no folder", "http://h/x", ""},
                   "# 2027-01-04T13:54:40Z exit 1: no folder\nhttp://h/x\n"},
        RecordCase{"ReasonOnOneLineWithControlsEscaped",
                   {kTime, 1, "line one\nline\ttwo \x1b[2J", "http://h/1", "a"},
                   "# 2027-01-04T13:54:40Z exit 1: line one\\012line\\011two \\033[2J\n"
                   "http://h/1\ta\n"},
        RecordCase{"PasswordKeptInTheAddressButNotInTheReason",
                   {kTime, 3, "no count at http://u:secret@h/1", "http://u:secret@h/1", "1"},
                   "# 2027-01-04T13:54:40Z exit 3: no count at http://u:***@h/1\n"
                   "http://u:secret@h/1\t1\n"},
        RecordCase{"CyrillicKept",
                   {kTime, 130, "остановлено", "http://h/1", "Лето"},
                   "# 2027-01-04T13:54:40Z exit 130: остановлено\nhttp://h/1\tЛето\n"}),
    agtest::CaseName<RecordCase>);

// A photo folder as given, and the name a list line must carry for it.
struct FolderCase {
    const char* name;
    std::string folder;
    std::string listName;
};

class ListFolderNames : public testing::TestWithParam<FolderCase> {};

TEST_P(ListFolderNames, AreTheLastNameAsAListNamesIt) {
    EXPECT_EQ(ag::cli::ListFolderName(GetParam().folder), GetParam().listName);
}

// Trailing delimiters are dropped before the last name is taken, so "photos//" gives "photos". A
// leading dot turns into an underscore, and "/" has no last name, which gives an empty string.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListFolderNames,
    testing::Values(FolderCase{"Absolute", "/home/u/Pictures/summer", "summer"},
                    FolderCase{"TrailingDelimiter", "/home/u/Pictures/summer/", "summer"},
                    FolderCase{"SeveralDelimiters", "photos//", "photos"},
                    FolderCase{"Relative", "summer", "summer"},
                    FolderCase{"HomeFolder", "~/Pictures/Лето/", "Лето"},
                    FolderCase{"HiddenBecomesVisible", "/tmp/.x", "_x"},
                    FolderCase{"Root", "/", ""}),
    agtest::CaseName<FolderCase>);

class ErrorFileTest : public testing::Test {
protected:
    // The time, status and reason are fixed, so tests vary just the address, which may hold a
    // password, and the folder.
    static ErrorFileRecord Record(const std::string& address, const std::string& folder) {
        return {kTime, 4, "lost", address, folder};
    }
    // The mask 07777 keeps the set-id and sticky bits too, so a comparison with 0644 also shows
    // that none of them is set. If stat fails, the test is marked failed and the zeroed struct
    // gives 0.
    mode_t ModeOf(const std::string& path) const {
        struct stat status {};
        EXPECT_EQ(stat(path.c_str(), &status), 0);
        return status.st_mode & 07777;
    }

    // Members are initialised in the order of declaration: path_ is built from folder_, and
    // folder_ from scratch_, so these three must stay in this order.
    agtest::ScratchFolder scratch_;
    std::string folder_ = scratch_.Path();
    std::string path_ = folder_ + "/errors.txt";
};

TEST_F(ErrorFileTest, IsReadBackByAListAsTheAlbumsAndFoldersItRecords) {
    // A line that is there beforehand must still come first in the list: records are appended and
    // do not replace the content.
    ASSERT_TRUE(agtest::WriteFile(path_, "http://h/old\told\n"));
    {
        ErrorFile file(path_);
        EXPECT_EQ(file.Append(Record("http://h/users/u/1/", "1@h_8080")), 0);
        EXPECT_EQ(file.Append(Record("http://h/users/u/2/", "")), 0);
    }
    auto opened = ag::cli::AlbumList::Open(path_);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ag::cli::AlbumList>>(opened));
    auto& list = *std::get<std::unique_ptr<ag::cli::AlbumList>>(opened);
    std::vector<std::string> entries;
    // Without a folder the entry ends in a bare "|", as the last expected string shows.
    while (const auto entry = list.Next())
        entries.push_back(entry->address + "|" + entry->folder);
    EXPECT_EQ(entries, (std::vector<std::string>{"http://h/old|old", "http://h/users/u/1/|1@h_8080",
                                                 "http://h/users/u/2/|"}));
}

TEST_F(ErrorFileTest, IsCreatedOnlyAtItsFirstRecord) {
    {
        ErrorFile file(path_);
        // Check succeeds for a file that does not exist yet and must leave none behind, so a run
        // without failures creates no error file.
        EXPECT_EQ(file.Check(), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(ErrorFileTest, TakesALeadingTildeForTheHomeFolder) {
    const agtest::ScopedVariable home("HOME", folder_);
    ErrorFile file("~/errors.txt");
    EXPECT_EQ(file.Check(), 0);
    EXPECT_EQ(file.Append(Record("http://h/1", "1")), 0);
    // Path gives the name as typed, while the record itself lands in path_ below the changed HOME.
    EXPECT_EQ(file.Path(), "~/errors.txt");
    EXPECT_EQ(agtest::LinesOf(agtest::ReadFile(path_)).size(), 2u);
}

TEST_F(ErrorFileTest, KeepsAPasswordToItsOwner) {
    // The umask belongs to the whole process. It is set to 022 so that the ordinary mode is known,
    // 0666 less 022 being 0644, and is put back once the files are written.
    const mode_t mask = umask(022);
    const std::string plain = folder_ + "/plain.txt";
    const std::string secret = folder_ + "/secret.txt";
    const std::string later = folder_ + "/later.txt";
    {
        ErrorFile plainFile(plain), secretFile(secret), laterFile(later);
        EXPECT_EQ(plainFile.Append(Record("http://h/1", "1")), 0);
        EXPECT_EQ(secretFile.Append(Record("http://u:pw@h/1", "1")), 0);
        EXPECT_EQ(laterFile.Append(Record("http://h/1", "1")), 0);
        // Checked between the two appends: the file is still open to others here, so the 0600
        // found at the end comes from the record with the password.
        EXPECT_EQ(ModeOf(later), 0644u);
        EXPECT_EQ(laterFile.Append(Record("http://u:pw@h/2", "2")), 0);
    }
    umask(mask);
    EXPECT_EQ(ModeOf(plain), 0644u);
    EXPECT_EQ(ModeOf(secret), 0600u);
    EXPECT_EQ(ModeOf(later), 0600u);
    // Two records of two lines each: narrowing the mode must not lose the record written before
    // it.
    EXPECT_EQ(agtest::LinesOf(agtest::ReadFile(later)).size(), 4u);
}

TEST_F(ErrorFileTest, CheckRefusesWhatCannotTakeRecords) {
    EXPECT_EQ(ErrorFile(folder_).Check(), EISDIR);
    EXPECT_EQ(ErrorFile(folder_ + "/missing/errors.txt").Check(), ENOENT);
    // Append without an earlier Check reports the same error, and it does not create the missing
    // folder.
    EXPECT_EQ(ErrorFile(folder_ + "/missing/errors.txt").Append(Record("http://h/1", "1")), ENOENT);
    ASSERT_TRUE(agtest::WriteFile(folder_ + "/file", ""));
    EXPECT_EQ(ErrorFile(folder_ + "/file/errors.txt").Check(), ENOTDIR);
}

TEST_F(ErrorFileTest, WritersAppendingAtOnceKeepEveryRecordWhole) {
    constexpr int kWriters = 8;
    constexpr int kRecords = 200;
    // Long lines, so that a record written in parts would be cut by another's.
    const std::string padding(3000, 'x');
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            // Each thread opens an ErrorFile of its own on the same path, so the writers share no
            // object and records can be kept apart only through the file itself.
            ErrorFile file(path_);
            for (int r = 0; r < kRecords; ++r) {
                const std::string id = std::to_string(w) + "-" + std::to_string(r);
                ErrorFileRecord record{kTime, 4, id + padding, "http://h/" + id, id};
                EXPECT_EQ(file.Append(record), 0);
            }
        });
    // The file is read only after every writer has ended; a thread destroyed while still joinable
    // would also terminate the program.
    for (std::thread& writer : writers)
        writer.join();
    const std::vector<std::string> lines = agtest::LinesOf(agtest::ReadFile(path_));
    ASSERT_EQ(lines.size(), 2u * kWriters * kRecords);
    // One flag per record, at w * kRecords + r: record 17 of writer 3, "3-17", has index 617 of
    // 1600.
    std::vector<bool> seen(kWriters * kRecords);
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        const std::string prefix = "# 2027-01-04T13:54:40Z exit 4: ";
        ASSERT_TRUE(lines[i].starts_with(prefix)) << i;
        // What stands between the prefix and the padding is the id. On a line too short for both,
        // the length wraps round to a huge value and substr stops at the end of the line; the
        // comparison below then fails.
        const std::string id =
            lines[i].substr(prefix.size(), lines[i].size() - prefix.size() - padding.size());
        ASSERT_EQ(lines[i], prefix + id + padding);
        ASSERT_EQ(lines[i + 1], "http://h/" + id + "\t" + id);
        const int w = std::stoi(id.substr(0, id.find('-')));
        const int r = std::stoi(id.substr(id.find('-') + 1));
        // No id may come twice. With the line count checked above, this also proves that no record
        // is lost.
        EXPECT_FALSE(seen[w * kRecords + r]);
        seen[w * kRecords + r] = true;
    }
}

} // namespace
