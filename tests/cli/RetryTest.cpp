// --retries: a page or photo that failed for a passing reason is tried again, after a wait
// that a Retry-After may lengthen; other failures are not, and a photo that still fails says
// how many tries were made.

#include "tests/cli/EndToEnd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace clitest {
namespace {

struct RetryEnd {
    int exitStatus;
    /// The photo (from 1) named as not stored, or 0 when every photo is stored.
    int failed;
    /// Part of the failure line's reason; what it must not hold.
    std::string reason;
    std::string notInReason;
};

struct RetryRow {
    std::string name;
    QStringList siteOptions = {};
    QStringList options = {}; ///< given before the album address
    /// The run takes at least this long (the waits before the tries).
    std::chrono::milliseconds atLeast{0};
    std::optional<RetryEnd> albumgrab = {};
    std::optional<RetryEnd> legacy = {};
};

class Retries : public ProgramTable<RetryRow> {};

TEST_P(Retries, TransientFailuresAreTriedAgainAndOthersAreNot) {
    const RetryRow& c = Case();
    const RetryEnd& end = Expected();
    const std::string folder = PhotoFolder();
    SampleSiteProcess site(c.siteOptions);
    const auto start = std::chrono::steady_clock::now();
    const auto result =
        clitest::Run(TheProgram().exe,
                     c.options + QStringList{Q(AlbumAddress(TheProgram(), site.Base())), Q(folder)},
                     HeadlessEnvironment(site.Base()));
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, end.exitStatus) << result.err;
    EXPECT_GE(took, c.atLeast);

    const std::vector<std::string> failures = FailureLines(result.err);
    std::map<std::string, int> expected = ExpectedFiles(25);
    if (end.failed == 0) {
        EXPECT_TRUE(failures.empty()) << result.err;
        EXPECT_EQ(result.out, "Готово. Скачано 25 изображений\n");
    } else {
        ASSERT_EQ(failures.size(), 1u) << result.err;
        ExpectFailureLine(failures[0], end.failed, end.reason);
        expected.erase(PhotoFileName(end.failed));
    }
    if (!end.notInReason.empty()) {
        for (const std::string& line : failures)
            EXPECT_EQ(line.find(end.notInReason), std::string::npos) << line;
    }
    ExpectFolderHolds(folder, expected);
}

const RetryEnd kAllStored{0, 0, "", ""};

INSTANTIATE_TEST_SUITE_P(
    Cases, Retries,
    testing::ValuesIn(ForEachProgram(std::vector<RetryRow>{
        {.name = "ServiceUnavailableThenSuccess",
         .siteOptions = {"--flaky-photo", "3"},
         .options = {"--retries", "2"},
         .atLeast = std::chrono::milliseconds(1000),
         .albumgrab = kAllStored,
         .legacy = kAllStored},
        {.name = "ServiceUnavailableWithoutRetries",
         .siteOptions = {"--flaky-photo", "3"},
         .albumgrab = RetryEnd{4, 3, "503", "попыток"},
         .legacy = RetryEnd{4, 3, "503 Service Unavailable", "попыток"}},
        // The backoff would wait 1 s; the server asks for 2.
        {.name = "TooManyRequestsWaitsForRetryAfter",
         .siteOptions = {"--flaky-photo", "4", "--flaky-status", "429", "--retry-after", "2"},
         .options = {"--retries", "1"},
         .atLeast = std::chrono::milliseconds(2000),
         .albumgrab = kAllStored,
         .legacy = kAllStored},
        {.name = "NotFoundIsNotRetried",
         .siteOptions = {"--missing-photo", "5"},
         .options = {"--retries", "3"},
         .albumgrab = RetryEnd{4, 5, "404 Not Found", "попыток"},
         .legacy = RetryEnd{4, 5, "404 Not Found", "попыток"}},
        {.name = "DroppedThenSuccess",
         .siteOptions = {"--flaky-photo", "2", "--flaky-status", "0"},
         .options = {"--retries", "1"},
         .albumgrab = kAllStored,
         .legacy = kAllStored},
        {.name = "DroppedWithoutRetries",
         .siteOptions = {"--flaky-photo", "2", "--flaky-status", "0"},
         .albumgrab = RetryEnd{4, 2, "Socket Error", "попыток"},
         .legacy = RetryEnd{4, 2, "соединение оборвалось до конца ответа", "попыток"}},
        // 1 s and 2 s of waits, then the failure says how many tries were made.
        {.name = "FailingEveryTryIsNamedWithItsTries",
         .siteOptions = {"--flaky-photo", "6", "--flaky-times", "5"},
         .options = {"--retries", "2"},
         .atLeast = std::chrono::milliseconds(3000),
         .albumgrab = RetryEnd{4, 6, "(попыток: 3)", ""},
         .legacy = RetryEnd{4, 6, "503 Service Unavailable (попыток: 3)", ""}},
        // An album page that fails once is fetched again and the job runs through.
        {.name = "PageUnavailableThenServed",
         .siteOptions = {"--flaky-page", "2"},
         .options = {"--retries", "1"},
         .atLeast = std::chrono::milliseconds(1000),
         .albumgrab = kAllStored,
         .legacy = kAllStored},
        {.name = "PageUnavailableThenServedAmongParallelPages",
         .siteOptions = {"--flaky-page", "2"},
         .options = {"-j", "4", "--retries", "1"},
         .atLeast = std::chrono::milliseconds(1000),
         .albumgrab = kAllStored},
        {.name = "PageCutThenServedAmongParallelPages",
         .siteOptions = {"--flaky-page", "3", "--flaky-status", "0"},
         .options = {"-j", "4", "--retries", "1"},
         .albumgrab = kAllStored},
        {.name = "FailingEveryTryIsNamedWithItsTriesAmongParallel",
         .siteOptions = {"--flaky-photo", "6", "--flaky-times", "5"},
         .options = {"-j", "4", "--retries", "2"},
         .atLeast = std::chrono::milliseconds(3000),
         .albumgrab = RetryEnd{4, 6, "503 Service Unavailable (попыток: 3)", ""}},
    })),
    agtest::CaseName<Retries::ParamType>);

} // namespace
} // namespace clitest
