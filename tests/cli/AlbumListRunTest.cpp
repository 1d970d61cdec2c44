// The run of a list over a stand-in for the album runs: how their ends add up, where a stop
// falls, a list file that changes under the run, and the albums written to the error file.

#include "common/cli/AlbumListRun.h"

#include "tests/cli/StringOutput.h"
#include "tests/support/CaseName.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ag::cli::AlbumList;
using ag::cli::AlbumListRun;
using ag::cli::Invocation;

struct RunCase {
    const char* name;
    std::string list;
    /// The exit status of each album run, by address.
    std::map<std::string, int> statuses;
    /// A stop comes once this many albums have run (0: none).
    int stopAfter;
    int exitStatus;
    std::vector<std::string> out;
    std::vector<std::string> err;
};

using agtest::PrintTo;

using agtest::LinesOf;

/// A list run on a list file of its own, the streams kept.
class ListRun : public testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/list-run-XXXXXX";
        folder_ = mkdtemp(name);
        listFile_ = folder_ + "/list.txt";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    /// Runs `list` with `runAlbum` standing in for each album; `stopAfter` as in RunCase; the
    /// albums that did not end well into `errors` when given.
    int Run(const std::string& list, const AlbumListRun::AlbumRunner& runAlbum, int stopAfter,
            ag::cli::ErrorFile* errors = nullptr) {
        std::ofstream(listFile_, std::ios::binary) << list;
        auto opened = AlbumList::Open(listFile_);
        Invocation invocation;
        invocation.folder = "photos";
        invocation.inputFile = listFile_;
        invocation.albumList = std::move(std::get<std::unique_ptr<AlbumList>>(opened));
        ag::cli::ProgramInfo program;
        program.albumFolder = [](const std::string& address) {
            return address.substr(address.rfind('/') + 1);
        };
        int runs = 0;
        AlbumListRun run(
            invocation, program,
            [&](const Invocation& album) {
                ++runs;
                return runAlbum(album);
            },
            [&] { return stopAfter > 0 && runs >= stopAfter ? 130 : 0; }, out_, err_);
        run.WriteErrorsTo(errors);
        return run.Run();
    }
    std::string folder_;
    std::string listFile_;
    agtest::StringOutput out_;
    agtest::StringOutput err_;
};

class AlbumListRunTest : public ListRun, public testing::WithParamInterface<RunCase> {};

TEST_P(AlbumListRunTest, CountsEveryAlbumOnce) {
    const RunCase& c = GetParam();
    const int status = Run(
        c.list, [&](const Invocation& album) { return c.statuses.at(album.album); }, c.stopAfter);
    EXPECT_EQ(status, c.exitStatus);
    EXPECT_EQ(LinesOf(out_.str()), c.out);
    EXPECT_EQ(LinesOf(err_.str()), c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlbumListRunTest,
    testing::Values(
        RunCase{"AllDone",
                "h://a/1\nh://a/2\n",
                {{"h://a/1", 0}, {"h://a/2", 0}},
                0,
                0,
                {"Альбом 1 из 2: h://a/1", "Альбом 2 из 2: h://a/2",
                 "Альбомов: 2; готово: 2, с потерянными фото: 0, не удалось: 0"},
                {}},
        RunCase{"WorstEndWins",
                "h://a/1\nh://a/2\nh://a/3\nh://a/4\n",
                {{"h://a/1", 4}, {"h://a/2", 3}, {"h://a/3", 1}, {"h://a/4", 0}},
                0,
                1,
                {"Альбом 1 из 4: h://a/1", "Альбом 2 из 4: h://a/2", "Альбом 3 из 4: h://a/3",
                 "Альбом 4 из 4: h://a/4",
                 "Альбомов: 4; готово: 1, с потерянными фото: 1, не удалось: 2"},
                {}},
        RunCase{"LostPhotos",
                "h://a/1\nh://a/2\n",
                {{"h://a/1", 4}, {"h://a/2", 0}},
                0,
                4,
                {"Альбом 1 из 2: h://a/1", "Альбом 2 из 2: h://a/2",
                 "Альбомов: 2; готово: 1, с потерянными фото: 1, не удалось: 0"},
                {}},
        // The album under way ends as stopped: it is no failure, and the rest is named.
        RunCase{"StopInAnAlbum",
                "h://a/1\nh://a/2\nh://a/3\th://x\nh://a/1\n",
                {{"h://a/1", 0}, {"h://a/2", 130}},
                0,
                130,
                {"Альбом 1 из 4: h://a/1", "Альбом 2 из 4: h://a/2",
                 "Альбомов: 4; готово: 1, с потерянными фото: 0, не удалось: 0, прервано: 1, не "
                 "запущено: 2"},
                {"Не запущены после остановки:", "h://a/3\th://x"}},
        // A stop that came as an album ended stops the list before the next.
        RunCase{"StopBetweenAlbums",
                "h://a/1\nh://a/1\nh://a/2\n",
                {{"h://a/1", 4}},
                1,
                130,
                {"Альбом 1 из 3: h://a/1",
                 "Альбомов: 3; готово: 0, с потерянными фото: 1, не удалось: 0, не запущено: 2"},
                {"Не запущены после остановки:", "h://a/2"}},
        RunCase{"StopAtTheLastAlbum",
                "h://a/1\n",
                {{"h://a/1", 143}},
                0,
                143,
                {"Альбом 1 из 1: h://a/1",
                 "Альбомов: 1; готово: 0, с потерянными фото: 0, не удалось: 0, прервано: 1"},
                {}}),
    agtest::CaseName<RunCase>);

/// A list file that changes under the run so that a line becomes too long ends the run there,
/// naming the line; the albums after it are not run.
TEST_F(AlbumListRunTest, ListThatCannotBeReadAgainEndsTheRun) {
    // More than the reader takes in at once comes before the line that changes.
    std::string start = "h://a/1\n";
    for (int i = 0; i < 9; ++i)
        start += "#" + std::string(8000, 'c') + "\n";
    const int status = Run(
        start + "h://a/2\nh://a/3\n",
        [&](const Invocation&) {
            std::ofstream(listFile_, std::ios::binary)
                << start + std::string(9000, 'x') + "\nh://a/3\n";
            return 0;
        },
        0);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(LinesOf(out_.str()),
              (std::vector<std::string>{
                  "Альбом 1 из 3: h://a/1",
                  "Альбомов: 3; готово: 1, с потерянными фото: 0, не удалось: 0, не запущено: 2"}));
    EXPECT_EQ(LinesOf(err_.str()),
              (std::vector<std::string>{"Не читается строка 11 списка альбомов " + listFile_ +
                                        ": строка длиннее 8192 байт: " + std::string(300, 'x') +
                                        "…; остаток списка не прочитан"}));
}

// --- The error file

struct ErrorsCase {
    const char* name;
    std::string list;
    /// How each album run ends, by address; an album not named here is not to be run.
    std::map<std::string, AlbumListRun::AlbumEnd> ends;
    int exitStatus;
    /// The error file, each record's time written "TIME"; empty: no file.
    std::string errors;
    /// Standard error, line by line.
    std::vector<std::string> err = {};
};

class AlbumListErrors : public ListRun, public testing::WithParamInterface<ErrorsCase> {};

TEST_P(AlbumListErrors, WriteEveryAlbumThatDidNotEndWell) {
    const ErrorsCase& c = GetParam();
    const std::string errorsFile = folder_ + "/errors.txt";
    ag::cli::ErrorFile errors(errorsFile);
    EXPECT_EQ(
        Run(
            c.list, [&](const Invocation& album) { return c.ends.at(album.album); }, 0, &errors),
        c.exitStatus);
    const std::string written = agtest::ReadFile(errorsFile);
    EXPECT_EQ(std::regex_replace(written,
                                 std::regex("^# \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ ",
                                            std::regex::ECMAScript | std::regex::multiline),
                                 "# TIME "),
              c.errors);
    EXPECT_EQ(std::filesystem::exists(errorsFile), !c.errors.empty());
    EXPECT_EQ(LinesOf(err_.str()), c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlbumListErrors,
    testing::Values(
        ErrorsCase{
            "AllDone", "http://a/1\nhttp://a/2\n", {{"http://a/1", 0}, {"http://a/2", 0}}, 0, ""},
        // b/1 gets the folder of a/1 with its host; the repeat of a/1 is not run, not written.
        ErrorsCase{"FailuresWithTheirFolders",
                   "http://a/1\nhttp://b/1\nhttp://a/1\nhttp://a/2\tСвой\nhttp://a/3\n",
                   {{"http://a/1", 0},
                    {"http://b/1", {4, "Сохранено 4, не сохранено 1"}},
                    {"http://a/2", {3, "no count\non the page"}},
                    {"http://a/3", {1, "404 Not Found"}}},
                   1,
                   "# TIME exit 4: Сохранено 4, не сохранено 1\nhttp://b/1\t1@b\n"
                   "# TIME exit 3: no count\\012on the page\nhttp://a/2\tСвой\n"
                   "# TIME exit 1: 404 Not Found\nhttp://a/3\t3\n"},
        ErrorsCase{"AlbumWithoutAFolder",
                   "http://a/\n",
                   {},
                   1,
                   "# TIME exit 1: Из адреса альбома не получается имя папки: http://a/\n"
                   "http://a/\n",
                   {"Из адреса альбома не получается имя папки: http://a/"}},
        // After the stop, each album of the rest gets the folder that a run would have given
        // it; a repeat, of an album before or of one of the rest, is written once.
        ErrorsCase{"StopInAnAlbum",
                   "http://a/1\nhttp://a/2\nhttp://b/2\nhttp://a/1\nhttp://a/3\tСвой\nhttp://b/2\n",
                   {{"http://a/1", 0}, {"http://a/2", {130, "stopped by Ctrl-C"}}},
                   130,
                   "# TIME exit 130: stopped by Ctrl-C\nhttp://a/2\t2\n"
                   "# TIME exit 130: not run: the list was stopped before it\nhttp://b/2\t2@b\n"
                   "# TIME exit 130: not run: the list was stopped before it\nhttp://a/3\tСвой\n",
                   {"Не запущены после остановки:", "http://b/2", "http://a/3\tСвой"}}),
    agtest::CaseName<ErrorsCase>);

} // namespace
