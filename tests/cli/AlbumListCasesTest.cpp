// -i, case by case: where each album of a list goes (never two albums into one folder), the
// repeats of an address, a list line that names its folder, and a list or cookies file that
// cannot be read as a list: bad usage before any request.

#include "tests/cli/EndToEnd.h"
#include "tests/support/FolderListing.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace clitest {
namespace {

/// How the list reaches the program.
enum class Feed {
    File,          ///< a file named after -i ("{list}" stands for it)
    StandardInput, ///< "-i -", written into a pipe
    ShellRedirect, ///< "-i -" with standard input as `redirect` makes it
};

/// The two sites of a case: A serves the default album, B an album of its own (other photos)
/// under the same address path.
enum class Site { A, B };

struct ListCaseRow {
    std::string name;
    /// The list. Stands for: "{A}" the album on site A, "{B}" the one on site B, "{A_CAPS}"
    /// A's address with its scheme in capitals.
    std::string list = {};
    Feed feed = Feed::File;
    std::string redirect = {};
    /// Arguments before "-i"; "{list}" may stand in one.
    std::vector<std::string> options = {};
    /// A file of the system as the list, in place of `list`.
    std::string listPath = {};
    int exitStatus = 0;
    /// Standard output, line by line. Stand for, beside those of the list: "{folder}" the
    /// folder an album address of the program gives, "{portB}" B's port.
    std::vector<std::string> out = {};
    /// What the first line of standard error is, when given: "{list}" stands for the list's
    /// path, "PROGRAM" for the program's name, "CUT" for what a refused line shows after "{B}"
    /// and "NULS" for what a line of NUL bytes shows.
    std::string firstErrorLine = {};
    /// The folders in FOLDER, each with the site whose album it holds whole; none: FOLDER is
    /// not made.
    std::map<std::string, Site> folders = {};
    std::optional<Runs> albumgrab = {};
    std::optional<Runs> legacy = {};
};

class AlbumListCases : public ProgramTable<ListCaseRow> {};

/// B's album: few photos, of another size, so that none is A's.
const sample::AlbumSettings kSiteB{.photoCount = 5, .photosPerPage = 12, .photoBytes = 20000};

TEST_P(AlbumListCases, EachAlbumGoesIntoAFolderOfItsOwn) {
    const Program& program = TheProgram();
    const ListCaseRow& row = Case();
    SampleSiteProcess siteA({"--log"});
    SampleSiteProcess siteB({"--log", "--photos", QString::number(kSiteB.photoCount),
                             "--photo-size", QString::number(kSiteB.photoBytes)});
    const std::string a = AlbumAddress(program, siteA.Base());
    const std::string b = AlbumAddress(program, siteB.Base());
    std::string nuls;
    for (int i = 0; i < 300; ++i)
        nuls += "\\000";
    const std::string listFile = dir_.path().toStdString() + "/albums.txt";
    const std::map<std::string, std::string> values{
        {"{A}", a},
        {"{B}", b},
        {"{A_CAPS}", "HTTP" + a.substr(4)},
        {"{folder}", program.currentLayout
                         ? std::string(sample::kUser) + "_" + std::to_string(sample::kAlbumNumber)
                         : std::to_string(sample::kAlbumNumber)},
        {"{portB}", siteB.Base().substr(siteB.Base().rfind(':') + 1)},
        {"{list}", row.listPath.empty() ? listFile : row.listPath},
        // The start of a refused line as a message shows it: 300 characters, escaped.
        {"CUT", std::string(300 - b.size(), 'x') + "…"},
        {"NULS", nuls + "…"},
        {"PROGRAM", program.name}};
    const std::string list = Replaced(row.list, values);
    const std::string folder = PhotoFolder();

    QStringList arguments;
    for (const std::string& option : row.options)
        arguments << Q(Replaced(option, values));
    const bool fromFile = row.feed == Feed::File;
    arguments << "-i" << (fromFile ? Q(values.at("{list}")) : "-") << Q(folder);
    if (fromFile && row.listPath.empty()) {
        ASSERT_TRUE(agtest::WriteFile(listFile, list));
    }
    agtest::RunningChild child =
        row.feed == Feed::ShellRedirect
            ? Start("/bin/sh",
                    QStringList{"-c", Q("exec \"$0\" \"$@\" " + row.redirect), Q(program.exe)} +
                        arguments,
                    HeadlessEnvironment(""))
            : Start(program.exe, arguments, HeadlessEnvironment(""),
                    row.feed == Feed::StandardInput ? list : "");
    const RunResult result = Finish(child);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, row.exitStatus) << result.err;

    std::vector<std::string> out;
    for (const std::string& line : row.out)
        out.push_back(Replaced(line, values));
    EXPECT_EQ(Lines(result.out), out) << result.err;
    if (!row.firstErrorLine.empty()) {
        const std::vector<std::string> err = Lines(result.err);
        ASSERT_FALSE(err.empty());
        EXPECT_EQ(err[0], Replaced(row.firstErrorLine, values));
        // A refused line is shown cut.
        EXPECT_LT(result.err.size(), 2000u);
    }
    if (row.folders.empty()) {
        EXPECT_FALSE(QDir(Q(folder)).exists());
        // Nothing was asked of either site.
        EXPECT_EQ(siteA.StopAndReadLog(), "");
        EXPECT_EQ(siteB.StopAndReadLog(), "");
        return;
    }
    std::vector<std::string> names;
    for (const auto& [name, site] : row.folders) {
        names.push_back(Replaced(name, values));
        ExpectAlbumIn(folder + "/" + names.back(),
                      site == Site::A ? sample::AlbumSettings{} : kSiteB);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(agtest::EntryNames(folder), names);
    // Nothing beside FOLDER: a folder named on a line stays inside it.
    const std::vector<std::string> beside = agtest::EntryNames(dir_.path().toStdString());
    EXPECT_EQ(beside, fromFile && row.listPath.empty()
                          ? (std::vector<std::string>{"albums.txt", "photos"})
                          : (std::vector<std::string>{"photos"}));
}

const std::string kDone25 = "Готово. Скачано 25 изображений";
const std::string kDone5 = "Готово. Скачано 5 изображений";
const std::string kTooLong = std::string(9000, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, AlbumListCases,
    testing::ValuesIn(ForEachProgram(std::vector<ListCaseRow>{
        {.name = "SamePathOnTwoSites",
         .list = "{A}\n{B}\n",
         .out = {"Альбом 1 из 2: {A}", kDone25, "Альбом 2 из 2: {B}",
                 "Папка {folder} уже отдана альбому 1; этот альбом скачивается в папку "
                 "{folder}@127.0.0.1_{portB}",
                 kDone5, "Альбомов: 2; готово: 2, с потерянными фото: 0, не удалось: 0"},
         .folders = {{"{folder}", Site::A}, {"{folder}@127.0.0.1_{portB}", Site::B}},
         .albumgrab = kRuns,
         .legacy = kRuns},
        {.name = "RepeatedAddressRunsOnce",
         .list = "{A}\n  {A_CAPS} \n{A}\tanother folder\n",
         .feed = Feed::StandardInput,
         .out = {"Альбом 1 из 3: {A}", kDone25, "Альбом 2 из 3: {A_CAPS}",
                 "Этот адрес уже был в списке (альбом 1): альбом не скачивается ещё раз",
                 "Альбом 3 из 3: {A}",
                 "Этот адрес уже был в списке (альбом 1): альбом не скачивается ещё раз",
                 "Альбомов: 3; готово: 1, с потерянными фото: 0, не удалось: 0, не "
                 "запущено: 2"},
         .folders = {{"{folder}", Site::A}},
         .albumgrab = kRuns,
         .legacy = kRuns},
        {.name = "LineNamesItsFolder",
         .list = "{A}\tПоездка/2024\n{B}\t..\n",
         .out = {"Альбом 1 из 2: {A}", kDone25, "Альбом 2 из 2: {B}", kDone5,
                 "Альбомов: 2; готово: 2, с потерянными фото: 0, не удалось: 0"},
         .folders = {{"Поездка_2024", Site::A}, {"__", Site::B}},
         .albumgrab = kRuns,
         .legacy = kRuns},
        {.name = "ByteOrderMark",
         .list = "\xEF\xBB\xBF{A}\r\n",
         .out = {"Альбом 1 из 1: {A}", kDone25,
                 "Альбомов: 1; готово: 1, с потерянными фото: 0, не удалось: 0"},
         .folders = {{"{folder}", Site::A}},
         .albumgrab = kRuns,
         .legacy = kRuns},
        {.name = "LineTooLong",
         .list = "{A}\n#\n{B}" + kTooLong + "\n",
         .exitStatus = 2,
         .firstErrorLine = "PROGRAM: line 3 of {list} is longer than 8192 bytes: " +
                           std::string("{B}") + "CUT",
         .albumgrab = kRuns,
         .legacy = kRuns},
        {.name = "LineTooLongOnStandardInput",
         .list = "{A}\n{B}" + kTooLong,
         .feed = Feed::StandardInput,
         .exitStatus = 2,
         .firstErrorLine = "PROGRAM: line 2 of standard input is longer than 8192 bytes: " +
                           std::string("{B}") + "CUT",
         .albumgrab = kRuns,
         .legacy = kRuns},
        {.name = "ListOfNulBytes",
         .listPath = "/dev/zero",
         .exitStatus = 2,
         .firstErrorLine = "PROGRAM: line 1 of /dev/zero is longer than 8192 bytes: NULS",
         .albumgrab = kRuns,
         .legacy = kRuns},
        {.name = "CookiesOfNulBytes",
         .list = "{A}\n",
         .options = {"--cookies", "/dev/zero"},
         .exitStatus = 2,
         .firstErrorLine =
             "PROGRAM: line 1 of the cookies file '/dev/zero' is longer than 16384 bytes: ***",
         .albumgrab = kRuns,
         .legacy = kRuns},
        {.name = "StandardInputAFolder",
         .feed = Feed::ShellRedirect,
         .redirect = "< /",
         .exitStatus = 2,
         .firstErrorLine = "PROGRAM: cannot read standard input: Is a directory",
         .albumgrab = kRuns,
         .legacy = kRuns},
        {.name = "StandardInputClosed",
         .feed = Feed::ShellRedirect,
         .redirect = "<&-",
         .exitStatus = 2,
         .firstErrorLine = "PROGRAM: cannot read standard input: Bad file descriptor",
         .albumgrab = kRuns,
         .legacy = kRuns},
    })),
    agtest::CaseName<AlbumListCases::ParamType>);

} // namespace
} // namespace clitest
