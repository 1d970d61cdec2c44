// Album pages fetched in parallel (-j N): a page that fails ends the job as it ends one page at
// a time, and Ctrl-C while pages are under way starts nothing more and leaves nothing partial
// behind.

#include "tests/cli/EndToEnd.h"

#include "tests/support/CaseName.h"
#include "tests/support/FolderListing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace clitest {
namespace {

/// The lines of standard error that are no status text: the messages.
std::vector<std::string> Messages(const std::string& err) {
    std::vector<std::string> messages;
    for (const std::string& line : Lines(err))
        if (!line.starts_with("Получение информации") && !line.starts_with("Скачивание: "))
            messages.push_back(line);
    return messages;
}

struct FailedPageCase {
    std::string name;
    QStringList siteOptions;
    /// Part of the failure's message.
    std::string reason;
};

using agtest::PrintTo;

class FailedPage : public testing::TestWithParam<FailedPageCase> {};

// A page after the first that fails ends the job as it ends one page at a time: same status,
// same message, no photo and no page file left.
TEST_P(FailedPage, EndsTheParallelJobAsTheOneAtATimeJob) {
    const FailedPageCase& c = GetParam();
    if (kAlbumgrab.exe.empty())
        GTEST_SKIP() << "albumgrab is not built";
    SampleSiteProcess site(c.siteOptions);
    std::map<std::string, RunResult> results;
    for (const QString jobs : {"1", "4"}) {
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString() + "/photos";
        const PageFolder pages;
        const auto result = clitest::Run(
            kAlbumgrab.exe, {"-j", jobs, Q(AlbumAddress(kAlbumgrab, site.Base())), Q(folder)},
            pages.With(HeadlessEnvironment(site.Base())));
        const std::string run = "-j " + jobs.toStdString();
        ASSERT_TRUE(result.finished) << run;
        EXPECT_EQ(result.exitCode, 1) << run << "\n" << result.err;
        EXPECT_EQ(result.out, "") << run;
        EXPECT_NE(result.err.find(c.reason), std::string::npos) << run << "\n" << result.err;
        EXPECT_TRUE(agtest::FileNames(folder).empty()) << run;
        EXPECT_TRUE(pages.Left().empty()) << run << ": a page file was left behind";
        results[run] = result;
    }
    EXPECT_EQ(results["-j 4"].exitCode, results["-j 1"].exitCode);
    EXPECT_EQ(Messages(results["-j 4"].err), Messages(results["-j 1"].err));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedPage,
    testing::Values(
        FailedPageCase{"SecondPage",
                       {"--flaky-page", "2", "--flaky-status", "500", "--flaky-times", "1000"},
                       "500 Internal Server Error"},
        FailedPageCase{"LastPage",
                       {"--flaky-page", "3", "--flaky-status", "500", "--flaky-times", "1000"},
                       "500 Internal Server Error"},
        // Five pages: the failing one is fetched in the second round of four.
        FailedPageCase{"PageOfTheSecondRound",
                       {"--per-page", "5", "--flaky-page", "5", "--flaky-status", "500",
                        "--flaky-times", "1000"},
                       "500 Internal Server Error"},
        FailedPageCase{"PageCutHalfway",
                       {"--flaky-page", "2", "--flaky-status", "0", "--flaky-times", "1000"},
                       "Socket Error"}),
    agtest::CaseName<FailedPageCase>);

struct PageScanStopRow {
    std::string name;
    QStringList options = {}; ///< given before the album address
    /// The presses come after the program has written this status.
    std::string waitFor;
    int presses;
    /// With -j N a photo may start while later pages are still coming, once the pages before it
    /// have been read (here when they arrive out of order): the photos stored are then whole.
    bool photosMayStart = false;
    std::optional<Runs> albumgrab = {};
    std::optional<Runs> legacy = {};
};

class PageScanStop : public ProgramTable<PageScanStopRow> {};

// Twenty-five pages, each answered after a second: Ctrl-C comes while pages are under way. Once,
// the pages under way end and no further page or photo starts; twice, the program stops at once.
// Either way no page file and no partial photo is left. One at a time no photo has started; with
// -j 4 pages keep first claim on the places, but a photo may start when a page arrives before the
// one ahead of it, and is then stored whole.
TEST_P(PageScanStop, CtrlCDuringThePagesStartsNothingMoreAndLeavesNoPartialFile) {
    const PageScanStopRow& c = Case();
    SampleSiteProcess site({"--per-page", "1", "--answer-delay-ms", "1000"});
    RunningJob job(TheProgram(), site, c.options);
    const std::string& folder = job.Folder();
    const PageFolder& pages = job.Pages();
    ASSERT_TRUE(WaitForError(job.Child(), c.waitFor)) << job.Child().Error();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int press = 0; press < c.presses; ++press) {
        if (press > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        job.PressCtrlC();
    }
    const auto result = Finish(job.Child(), std::chrono::seconds(40));
    ASSERT_TRUE(result.finished) << "Ctrl-C did not end the program";
    EXPECT_EQ(result.exitCode, 130) << result.err;
    // Every file left is a whole photo under its own name; their count is the one told.
    const std::map<std::string, int> all = ExpectedFiles(25);
    std::map<std::string, int> stored;
    for (const std::string& name : agtest::FileNames(folder)) {
        const auto photo = all.find(name);
        ASSERT_NE(photo, all.end()) << name;
        stored.insert(*photo);
    }
    ExpectFolderHolds(folder, stored);
    if (!c.photosMayStart)
        EXPECT_TRUE(stored.empty());
    const std::string count = std::to_string(stored.size());
    if (c.presses == 1) {
        EXPECT_EQ(result.out, "Отменено! Скачано " + count + " изображений\n") << result.err;
        if (!c.photosMayStart)
            EXPECT_FALSE(Contains(Lines(result.err), "Скачивание: изображение 1 из 25 ..."))
                << result.err;
    } else {
        EXPECT_EQ(result.out, "");
        const auto lines = Lines(result.err);
        EXPECT_TRUE(!lines.empty() && lines.back() == "Прервано; сохранено изображений: " + count)
            << result.err;
    }
    EXPECT_TRUE(pages.Left().empty()) << "a page file was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageScanStop,
    testing::ValuesIn(ForEachProgram(std::vector<PageScanStopRow>{
        {.name = "OneAtATimeOnce",
         .waitFor = "Получение информации: страница 3 из 25 ...",
         .presses = 1,
         .albumgrab = kRuns,
         .legacy = kRuns},
        // The first round of four pages has been read; the second is under way.
        {.name = "ParallelOnce",
         .options = {"-j", "4"},
         .waitFor = "Получение информации: страница 4 из 25 ...",
         .presses = 1,
         .photosMayStart = true,
         .albumgrab = kRuns,
         .legacy = kRuns},
        {.name = "ParallelTwice",
         .options = {"-j", "4"},
         .waitFor = "Получение информации: страница 4 из 25 ...",
         .presses = 2,
         .photosMayStart = true,
         .albumgrab = kRuns,
         .legacy = kRuns},
    })),
    agtest::CaseName<PageScanStop::ParamType>);

} // namespace
} // namespace clitest
