// Ctrl-C while a program waits before a retry: the server asks for a wait of 30 s before the
// next try; one Ctrl-C ends the wait, and the job ends as stopped, leaving no page file.

#include "tests/cli/EndToEnd.h"

#include "tests/support/FolderListing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace clitest {
namespace {

struct RetryWaitStopEnd {
    /// Photos stored when the job ends.
    int stored;
    /// What the program prints on standard output.
    std::string out;
    /// A line of standard error that tells the failure that ended the job, or empty.
    std::string message = {};
    /// The album page that failure came from, named before it; 0 for none.
    int failedPage = 0;
};

struct RetryWaitStopRow {
    std::string name;
    QStringList siteOptions = {};
    QStringList options = {}; ///< given before the album address
    /// The press comes this long after the program has written this status and holds this
    /// many page files at once (a parallel round of pages has begun).
    std::string waitFor;
    std::size_t pageFiles;
    std::chrono::milliseconds settle;
    /// The photo (from 1) whose retry is waited for: named as not stored. 0: a page waits.
    int waiting;
    std::optional<RetryWaitStopEnd> albumgrab = {};
    std::optional<RetryWaitStopEnd> legacy = {};
};

class RetryWaitStop : public ProgramTable<RetryWaitStopRow> {};

TEST_P(RetryWaitStop, OneCtrlCEndsTheWaitAtOnce) {
    const RetryWaitStopRow& c = Case();
    const RetryWaitStopEnd& end = Expected();
    SampleSiteProcess site(c.siteOptions + QStringList{"--retry-after", "30"});
    RunningJob job(TheProgram(), site, c.options + QStringList{"--retries", "1"});
    agtest::RunningChild& child = job.Child();
    const std::string& folder = job.Folder();
    const PageFolder& pages = job.Pages();
    ASSERT_TRUE(WaitForError(child, c.waitFor)) << child.Error();
    ASSERT_TRUE(pages.WaitFor(c.pageFiles, child)) << child.Error();
    std::this_thread::sleep_for(c.settle);
    ASSERT_TRUE(child.Running()) << "the program did not wait";
    job.PressCtrlC();
    const auto pressed = std::chrono::steady_clock::now();
    const auto result = Finish(child, std::chrono::seconds(20));
    const auto took = std::chrono::steady_clock::now() - pressed;
    ASSERT_TRUE(result.finished) << "still waiting 20 s after the press\n" << result.err;
    EXPECT_LT(took, std::chrono::seconds(10)) << "the wait was not ended at once";
    EXPECT_EQ(result.exitCode, 130) << result.err;
    EXPECT_TRUE(Contains(Lines(result.err),
                         c.options.contains("-j") ? kStoppingNoticeOfParallel : kStoppingNotice))
        << result.err;

    const std::vector<std::string> failures = FailureLines(result.err);
    if (c.waiting > 0) {
        ASSERT_EQ(failures.size(), 1u) << result.err;
        ExpectFailureLine(failures[0], c.waiting, "503");
        EXPECT_EQ(failures[0].find("попыток"), std::string::npos) << "one try was made";
    } else {
        EXPECT_TRUE(failures.empty()) << result.err;
    }
    EXPECT_EQ(result.out, end.out);
    if (!end.message.empty()) {
        const std::string line =
            end.failedPage == 0
                ? end.message
                : "Страница альбома " + AlbumAddress(TheProgram(), site.Base()) +
                      "?page=" + std::to_string(end.failedPage) + ": " + end.message;
        EXPECT_TRUE(Contains(Lines(result.err), line)) << line << "\n" << result.err;
    }

    std::map<std::string, int> expected;
    for (int n = 1; static_cast<int>(expected.size()) < end.stored && n <= 25; ++n)
        if (n != c.waiting)
            expected[PhotoFileName(n)] = n - 1;
    if (end.stored == 0)
        EXPECT_TRUE(agtest::FileNames(folder).empty());
    else
        ExpectFolderHolds(folder, expected);
    EXPECT_TRUE(pages.Left().empty()) << "a page file was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RetryWaitStop,
    testing::ValuesIn(ForEachProgram(std::vector<RetryWaitStopRow>{
        {.name = "Photo",
         .siteOptions = {"--flaky-photo", "3"},
         .waitFor = "Скачивание: изображение 3 из 25 ...",
         .pageFiles = 0,
         .settle = std::chrono::milliseconds(700),
         .waiting = 3,
         .albumgrab = RetryWaitStopEnd{2, "Отменено! Скачано 2 изображений\n"},
         .legacy = RetryWaitStopEnd{2, "Отменено! Скачано 2 изображений\n"}},
        // The status counts photos as they end: at 24 only the waiting one is left.
        {.name = "PhotoAmongParallel",
         .siteOptions = {"--flaky-photo", "3"},
         .options = {"-j", "4"},
         .waitFor = "Скачивание: изображение 24 из 25 ...",
         .pageFiles = 0,
         .settle = std::chrono::milliseconds(700),
         .waiting = 3,
         .albumgrab = RetryWaitStopEnd{24, "Отменено! Скачано 24 изображений\n"}},
        // albumgrab cannot have the page without the retry: the job ends there, told why. To
        // albumgrab-legacy a page answered with an error is a page without photos: the scan
        // stops at the press, and no photo is fetched.
        {.name = "Page",
         .siteOptions = {"--flaky-page", "2"},
         .waitFor = "Получение информации: страница 2 из 3 ...",
         .pageFiles = 0,
         .settle = std::chrono::milliseconds(700),
         .waiting = 0,
         .albumgrab = RetryWaitStopEnd{0, "", "503 Service Unavailable", 2},
         .legacy = RetryWaitStopEnd{0, "Отменено! Скачано 0 изображений\n"}},
        // No status comes while the pages are fetched in parallel: the press comes once the
        // three page files of the round are there (the job's own page file is gone by then).
        {.name = "PageAmongParallelPages",
         .siteOptions = {"--flaky-page", "2"},
         .options = {"-j", "4"},
         .waitFor = "Получение информации об альбоме...",
         // Page 1 is read and removed as soon as it arrives; page 2 waits for its retry and
         // page 3 waits to be read in order.
         .pageFiles = 2,
         .settle = std::chrono::milliseconds(700),
         .waiting = 0,
         .albumgrab = RetryWaitStopEnd{0, "", "503 Service Unavailable", 2}},
    })),
    agtest::CaseName<RetryWaitStop::ParamType>);

} // namespace
} // namespace clitest
