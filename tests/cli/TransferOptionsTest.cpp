// --cookies, --wait and --timeout: what the requests carry, how they are spaced, and how soon a
// stalled photo fails, as the site sees and the user reads them.

#include "tests/cli/EndToEnd.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace clitest {
namespace {

using namespace std::chrono_literals;

/// The one cookie that the site of the cookie rows lets in.
const QString kSiteCookie = "pass=open-sesame";

struct OptionsEnd {
    int exitStatus;
    /// Photos stored: the album's first ones, but for `failed`.
    int stored;
    /// The photo (from 1) named as not stored, or 0.
    int failed = 0;
    /// What standard error holds (the failure line's reason, say).
    std::string errHolds = {};
};

enum class CookieFile {
    None,    ///< no --cookies
    Written, ///< --cookies names a file that holds the row's text
    Missing  ///< --cookies names a file that does not exist
};

struct OptionsRow {
    std::string name;
    QStringList siteOptions = {};
    QStringList options = {}; ///< given before the album address
    CookieFile cookieFile = CookieFile::None;
    std::string cookies = {};
    /// The run takes at least this long, and ends within `within`.
    std::chrono::milliseconds atLeast{0};
    std::chrono::milliseconds within{120s};
    /// When not empty, standard error holds this exactly once.
    std::string errOnce = {};
    std::optional<OptionsEnd> albumgrab = {};
    std::optional<OptionsEnd> legacy = {};
};

class TransferOptions : public ProgramTable<OptionsRow> {};

TEST_P(TransferOptions, ShapeTheRequests) {
    const OptionsRow& c = Case();
    const OptionsEnd& end = Expected();
    const std::string folder = PhotoFolder();
    QStringList options = c.options;
    const QString cookiesPath = dir_.filePath("cookies.txt");
    if (c.cookieFile == CookieFile::Written) {
        QFile file(cookiesPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.cookies.data(), static_cast<qint64>(c.cookies.size()));
    }
    if (c.cookieFile != CookieFile::None)
        options += {"--cookies", cookiesPath};
    SampleSiteProcess site(c.siteOptions);

    const auto start = std::chrono::steady_clock::now();
    const auto result =
        clitest::Run(TheProgram().exe,
                     options + QStringList{Q(AlbumAddress(TheProgram(), site.Base())), Q(folder)},
                     HeadlessEnvironment(site.Base()));
    const auto took = std::chrono::steady_clock::now() - start;

    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, end.exitStatus) << result.err;
    EXPECT_GE(took, c.atLeast);
    EXPECT_LT(took, c.within);
    EXPECT_NE(result.err.find(end.errHolds), std::string::npos) << result.err;
    if (const auto once = result.err.find(c.errOnce); !c.errOnce.empty()) {
        EXPECT_NE(once, std::string::npos) << result.err;
        EXPECT_EQ(result.err.find(c.errOnce, once + 1), std::string::npos) << result.err;
    }
    if (end.exitStatus == 2)
        EXPECT_NE(result.err.find("Try '" + TheProgram().name + " --help'"), std::string::npos)
            << result.err;
    const std::vector<std::string> failures = FailureLines(result.err);
    std::map<std::string, int> expected = ExpectedFiles(end.stored);
    if (end.failed == 0) {
        EXPECT_TRUE(failures.empty()) << result.err;
    } else {
        ASSERT_EQ(failures.size(), 1u) << result.err;
        ExpectFailureLine(failures[0], end.failed, end.errHolds);
        expected.erase(PhotoFileName(end.failed));
    }
    if (end.stored == 0)
        EXPECT_TRUE(!QDir(Q(folder)).exists() || QDir(Q(folder)).isEmpty()) << folder;
    else
        ExpectFolderHolds(folder, expected);
    if (c.cookieFile == CookieFile::Written) {
        QFile file(cookiesPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll().toStdString(), c.cookies) << "the cookies file is only read";
    }
}

/// A cookies file with the site's cookie, and cookies of other hosts and paths that would
/// spoil the one Cookie line the site lets in.
const std::string kSiteCookies = "# Netscape HTTP Cookie File\n"
                                 "\n"
                                 "#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t0\tpass\topen-sesame\n"
                                 "photohost.example\tFALSE\t/\tFALSE\t0\tpass\twrong\n"
                                 ".photohost.example\tTRUE\t/\tFALSE\t0\tother\tx\n"
                                 "127.0.0.1\tFALSE\t/nowhere\tFALSE\t0\tpath\ty\n"
                                 "127.0.0.1\tFALSE\t/\tFALSE\t1000000000\texpired\tz\n";

const OptionsEnd kAllStored{0, 25};
/// The album page is forbidden: albumgrab fails on its status; albumgrab-legacy reads any
/// answer's body, and the site's refusal is no album page.
const OptionsEnd kAlbumForbidden{1, 0, 0, "403"};
const OptionsEnd kNoAlbumPage{3, 0, 0, "не найдено число фотографий"};

INSTANTIATE_TEST_SUITE_P(
    Cases, TransferOptions,
    testing::ValuesIn(ForEachProgram(std::vector<OptionsRow>{
        {.name = "CookieOfTheSite",
         .siteOptions = {"--require-cookie", kSiteCookie},
         .cookieFile = CookieFile::Written,
         .cookies = kSiteCookies,
         .albumgrab = kAllStored,
         .legacy = kAllStored},
        {.name = "NoCookies",
         .siteOptions = {"--require-cookie", kSiteCookie},
         .albumgrab = kAlbumForbidden,
         .legacy = kNoAlbumPage},
        {.name = "CookieOfAnotherHost",
         .siteOptions = {"--require-cookie", kSiteCookie},
         .cookieFile = CookieFile::Written,
         .cookies = "photohost.example\tFALSE\t/\tFALSE\t0\tpass\topen-sesame\n",
         .albumgrab = kAlbumForbidden,
         .legacy = kNoAlbumPage},
        {.name = "CookieOfAnotherPath",
         .siteOptions = {"--require-cookie", kSiteCookie},
         .cookieFile = CookieFile::Written,
         .cookies = "127.0.0.1\tFALSE\t/elsewhere\tFALSE\t0\tpass\topen-sesame\n",
         .albumgrab = kAlbumForbidden,
         .legacy = kNoAlbumPage},
        // Two cookies that would pass the Cookie line's limit beside the site's: every request
        // goes without them, and one line names them.
        {.name = "CookiesPastTheLineLimit",
         .siteOptions = {"--require-cookie", kSiteCookie},
         .cookieFile = CookieFile::Written,
         .cookies = kSiteCookies + "127.0.0.1\tFALSE\t/\tFALSE\t0\tbig1\t" +
                    std::string(8170, '1') + "\n127.0.0.1\tFALSE\t/\tFALSE\t0\tbig2\t" +
                    std::string(8170, '2') + "\n",
         .errOnce = "Куки для 127.0.0.1 не отправлены, строка «Cookie» была бы длиннее 8190 байт: "
                    "big1, big2\n",
         .albumgrab = kAllStored,
         .legacy = kAllStored},
        // Refused as bad usage, before the job starts: no folder is made.
        {.name = "MissingCookiesFile",
         .cookieFile = CookieFile::Missing,
         .albumgrab = OptionsEnd{2, 0, 0, "cookies.txt"},
         .legacy = OptionsEnd{2, 0, 0, "cookies.txt"}},
        // 25 photos after the first request, each after a pause.
        {.name = "WaitBetweenRequests",
         .options = {"--wait", "0.2"},
         .atLeast = 25 * 200ms,
         .albumgrab = kAllStored,
         .legacy = kAllStored},
        {.name = "TimeoutEndsAStall",
         .siteOptions = {"--stall-photo", "3"},
         .options = {"--timeout", "2"},
         .atLeast = 2s,
         .within = 10s,
         // The photo stalls after half its body, so the stall and the trickle window, both
         // 2 s now, race: either failure names the limit.
         .albumgrab = OptionsEnd{4, 25, 3, "2000 milliseconds"},
         .legacy = OptionsEnd{4, 25, 3, " за 2 с"}},
    })),
    agtest::CaseName<TransferOptions::ParamType>);

} // namespace
} // namespace clitest
