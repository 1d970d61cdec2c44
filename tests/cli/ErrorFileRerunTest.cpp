// --error-file end to end, in both programs: the albums that did not end with exit status 0 are
// appended as the lines of a list, each after a "#" line, and that file run again with -i puts
// each album into the folder of the first run.

#include "tests/cli/EndToEnd.h"
#include "tests/support/FolderListing.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iomanip>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace clitest {
namespace {

/// One album of an error file: its exit status and its list line.
struct Record {
    std::string status;
    std::string line;
    bool operator==(const Record&) const = default;
};

void PrintTo(const Record& record, std::ostream* os) {
    *os << record.status << " " << record.line;
}

/// What a program gives where the rows let it differ: the exit status of an album that the
/// site does not have (a page that fails, or one without a photo count).
struct ProgramEnd {
    int unknownAlbum;
};

struct ErrorFileRow {
    std::string name;
    /// The first run's arguments. Stand for: "{A}" the default album on site A, "{B}" the
    /// album on site B, whose photo 5 fails its first request, "{X}" an album that site A does
    /// not have, "{X_PW}" that one with a user name and password, "{list}" a list file holding
    /// `list`, "{errors}" the error file, "{root}" the folder of the albums.
    std::vector<std::string> arguments;
    std::string list = {};
    int exitStatus;
    /// The records of the first run, as above; also "{unknown}" for the status of {X}, and
    /// "{folder}", "{folderX}" for the folders the addresses of {A} and {X} give.
    std::vector<Record> records;
    /// The rerun ("-i {errors} --error-file {errors2} {root}"): its exit status and records.
    int rerunStatus;
    std::vector<Record> rerunRecords = {};
    /// The folders in {root} after the rerun, each with the site whose album it holds whole.
    std::map<std::string, char> folders = {};
    bool secret = false; ///< the error files are owner-only
    std::optional<ProgramEnd> albumgrab = ProgramEnd{1};
    std::optional<ProgramEnd> legacy = ProgramEnd{3};
};

class ErrorFileRerun : public ProgramTable<ErrorFileRow> {};

/// B's album: few photos, of another size, so that none is A's.
const sample::AlbumSettings kSiteB{.photoCount = 5, .photosPerPage = 12, .photoBytes = 20000};

/// The records of the error file at `path`, each "#" line checked: its time in UTC between
/// `from` and `to` (to the second), then "exit", the status and a reason.
std::vector<Record> RecordsOf(const std::string& path, std::time_t from, std::time_t to) {
    const std::vector<std::string> lines = Lines(agtest::ReadFile(path));
    EXPECT_EQ(lines.size() % 2, 0u) << path;
    const std::regex comment("# (\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ) exit (\\d+): .+");
    std::vector<Record> records;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        std::smatch match;
        if (!std::regex_match(lines[i], match, comment)) {
            ADD_FAILURE() << "not a record's first line: " << lines[i];
            continue;
        }
        std::tm parts{};
        std::istringstream(match[1].str()) >> std::get_time(&parts, "%Y-%m-%dT%H:%M:%SZ");
        const std::time_t time = timegm(&parts);
        EXPECT_TRUE(time >= from && time <= to) << lines[i];
        records.push_back({match[2].str(), lines[i + 1]});
    }
    return records;
}

TEST_P(ErrorFileRerun, PutsEveryAlbumBackIntoItsFolder) {
    const Program& program = TheProgram();
    const ErrorFileRow& row = Case();
    SampleSiteProcess siteA;
    SampleSiteProcess siteB({"--photos", QString::number(kSiteB.photoCount), "--photo-size",
                             QString::number(kSiteB.photoBytes), "--flaky-photo", "5"});
    const std::string x = AlbumAddress(program, siteA.Base(), 999);
    const std::string dir = dir_.path().toStdString();
    const std::string root = PhotoFolder();
    const std::map<std::string, std::string> values{
        {"{A}", AlbumAddress(program, siteA.Base())},
        {"{B}", AlbumAddress(program, siteB.Base())},
        {"{X}", x},
        {"{X_PW}", "http://user:secret@" + x.substr(7)},
        {"{list}", dir + "/albums.txt"},
        {"{errors}", dir + "/errors.txt"},
        {"{root}", root},
        {"{unknown}", std::to_string(Expected().unknownAlbum)},
        {"{folder}", program.currentLayout ? std::string(sample::kUser) + "_1001" : "1001"},
        {"{folderX}", program.currentLayout ? std::string(sample::kUser) + "_999" : "999"},
        {"{portB}", siteB.Base().substr(siteB.Base().rfind(':') + 1)}};
    ASSERT_TRUE(agtest::WriteFile(values.at("{list}"), Replaced(row.list, values)));
    const auto expected = [&](const std::vector<Record>& records) {
        std::vector<Record> replaced;
        for (const Record& record : records)
            replaced.push_back({Replaced(record.status, values), Replaced(record.line, values)});
        return replaced;
    };
    const auto now = [] { return std::time(nullptr); };

    QStringList arguments;
    for (const std::string& argument : row.arguments)
        arguments << Q(Replaced(argument, values));
    const std::time_t start = now();
    const RunResult first = clitest::Run(program.exe, arguments, HeadlessEnvironment(""));
    ASSERT_TRUE(first.finished);
    EXPECT_EQ(first.exitCode, row.exitStatus) << first.err;
    EXPECT_EQ(RecordsOf(values.at("{errors}"), start, now()), expected(row.records));

    const std::string errors2 = dir + "/errors2.txt";
    const std::time_t rerunStart = now();
    const RunResult rerun = clitest::Run(
        program.exe,
        {"-i", Q(values.at("{errors}")), "--error-file", Q(errors2), Q(values.at("{root}"))},
        HeadlessEnvironment(""));
    ASSERT_TRUE(rerun.finished);
    EXPECT_EQ(rerun.exitCode, row.rerunStatus) << rerun.err;
    if (row.rerunRecords.empty()) {
        EXPECT_FALSE(QFile::exists(Q(errors2))) << "no album failed";
    } else {
        EXPECT_EQ(RecordsOf(errors2, rerunStart, now()), expected(row.rerunRecords));
    }

    std::vector<std::string> names;
    for (const auto& [name, site] : row.folders) {
        names.push_back(Replaced(name, values));
        ExpectAlbumIn(root + "/" + names.back(), site == 'A' ? sample::AlbumSettings{} : kSiteB);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(agtest::EntryNames(root), names);

    for (const std::string& file : {values.at("{errors}"), errors2}) {
        struct stat status {};
        if (stat(file.c_str(), &status) == 0 && row.secret) {
            EXPECT_EQ(status.st_mode & 0777, 0600u) << file;
        }
    }
    for (const std::string& printed : {first.out, first.err, rerun.out, rerun.err})
        EXPECT_EQ(printed.find("secret"), std::string::npos) << printed;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorFileRerun,
    testing::ValuesIn(ForEachProgram(std::vector<ErrorFileRow>{
        // B takes the folder name that A holds, so it goes to one with B's host: the rerun puts
        // it there again, not into A's.
        {.name = "ListWithFailingAlbums",
         .arguments = {"-i", "{list}", "--error-file", "{errors}", "{root}"},
         .list = "{A}\n{B}\n{X}\n{A}\n",
         .exitStatus = 1,
         .records = {{"4", "{B}\t{folder}@127.0.0.1_{portB}"}, {"{unknown}", "{X}\t{folderX}"}},
         .rerunStatus = 1,
         .rerunRecords = {{"{unknown}", "{X}\t{folderX}"}},
         .folders = {{"{folder}", 'A'}, {"{folder}@127.0.0.1_{portB}", 'B'}}},
        // A list line's own folder name is kept.
        {.name = "NamedFolder",
         .arguments = {"-i", "{list}", "--error-file", "{errors}", "{root}"},
         .list = "{B}\tЛето 2026\n",
         .exitStatus = 4,
         .records = {{"4", "{B}\tЛето 2026"}},
         .rerunStatus = 0,
         .folders = {{"Лето 2026", 'B'}}},
        // A single album is written with the last name of its FOLDER.
        {.name = "OneAlbum",
         .arguments = {"--error-file", "{errors}", "{B}", "{root}/mine/"},
         .exitStatus = 4,
         .records = {{"4", "{B}\tmine"}},
         .rerunStatus = 0,
         .folders = {{"mine", 'B'}}},
        // The address as typed, in a file for its owner alone; never on the terminal.
        {.name = "Password",
         .arguments = {"-i", "{list}", "--error-file", "{errors}", "{root}"},
         .list = "{X_PW}\n{A}\n",
         .exitStatus = 1,
         .records = {{"{unknown}", "{X_PW}\t{folderX}"}},
         .rerunStatus = 1,
         .rerunRecords = {{"{unknown}", "{X_PW}\t{folderX}"}},
         .folders = {{"{folder}", 'A'}},
         .secret = true},
    })),
    agtest::CaseName<ErrorFileRerun::ParamType>);

} // namespace
} // namespace clitest
