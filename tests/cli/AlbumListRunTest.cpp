// The run of a list over a stand-in for the album runs: how their ends add up, where a stop
// falls, and a list file that changes under the run.

#include "common/cli/AlbumListRun.h"

#include "tests/cli/StringOutput.h"
#include "tests/support/CaseName.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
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

class AlbumListRunTest : public testing::TestWithParam<RunCase> {
protected:
    void SetUp() override {
        char name[] = "/tmp/list-run-XXXXXX";
        folder_ = mkdtemp(name);
        listFile_ = folder_ + "/list.txt";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    /// Runs `list` with `runAlbum` standing in for each album; `stopAfter` as in RunCase.
    int Run(const std::string& list, const AlbumListRun::AlbumRunner& runAlbum, int stopAfter) {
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
        return run.Run();
    }
    std::string folder_;
    std::string listFile_;
    agtest::StringOutput out_;
    agtest::StringOutput err_;
};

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

} // namespace
