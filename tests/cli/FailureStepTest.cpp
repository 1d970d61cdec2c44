// A failure that ends the job names the page it came from, its own text unchanged after it, and
// leaves behind none of the folders that the job made for FOLDER.

#include "tests/cli/EndToEnd.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace clitest {
namespace {

/// How the job ends: its exit status and a line of standard error, "<step> <site base><path>:
/// <failure>..." (no line looked for when `step` is empty).
struct StepEnd {
    int exitCode;
    std::string step;
    /// The address the job asked for, after the site's base.
    std::string path = {};
    /// The start of the failure's own text.
    std::string failure = {};
};

struct StepRow {
    std::string name;
    QStringList siteOptions = {};
    /// No site listens at the site's address.
    bool deadSite = false;
    /// The album's number on the site.
    int album = sample::kAlbumNumber;
    /// FOLDER below "new/deeper", which the job makes; "{long}" is a name of 300 letters, longer
    /// than any file system takes.
    QString below = {};
    std::optional<StepEnd> albumgrab = {};
    std::optional<StepEnd> legacy = {};
};

class FailureStep : public ProgramTable<StepRow> {};

TEST_P(FailureStep, NamesThePageAndRemovesTheFoldersItMade) {
    const StepRow& c = Case();
    std::optional<SampleSiteProcess> site;
    if (!c.deadSite)
        site.emplace(c.siteOptions);
    const std::string base = site ? site->Base() : DeadSiteBase();
    // "kept" is there before the job; "new" and "deeper" are the job's to make.
    const QString kept = dir_.path() + "/kept";
    ASSERT_TRUE(QDir().mkpath(kept));
    const QString folder =
        kept + "/new/deeper" + QString(c.below).replace("{long}", QString(300, QLatin1Char('n')));
    const auto result =
        clitest::Run(TheProgram().exe, {Q(AlbumAddress(TheProgram(), base, c.album)), folder},
                     HeadlessEnvironment(base));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, Expected().exitCode) << result.err;
    if (!Expected().step.empty()) {
        const std::string line =
            Expected().step + " " + base + Expected().path + ": " + Expected().failure;
        const std::vector<std::string> lines = Lines(result.err);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.starts_with(line); }))
            << "no line starts with " << line << "\n"
            << result.err;
    }
    EXPECT_TRUE(QFileInfo(kept).isDir()) << "a folder that was there is kept";
    EXPECT_FALSE(QFileInfo::exists(kept + "/new")) << "the folders the job made are removed";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailureStep,
    testing::ValuesIn(ForEachProgram(std::vector<StepRow>{
        {.name = "SecondPage",
         .siteOptions = {"--flaky-page", "2", "--flaky-status", "500", "--flaky-times", "1000"},
         .albumgrab = StepEnd{1, "Страница альбома", "/users/demo/1001/?page=2",
                              "500 Internal Server Error"}},
        {.name = "FirstPageNotFound",
         .album = 999,
         .albumgrab = StepEnd{1, "Первая страница альбома", "/users/demo/999/", "404 Not Found"},
         // The older layout reads any answer as the page: it finds no photo count there.
         .legacy = StepEnd{3, ""}},
        // FOLDER cannot be made: the job ends before any request.
        {.name = "FolderNameTooLong",
         .deadSite = true,
         .below = "/{long}/w",
         .albumgrab = StepEnd{1, ""},
         .legacy = StepEnd{1, ""}},
        {.name = "FirstPageNoAnswer",
         .deadSite = true,
         .albumgrab = StepEnd{1, "Первая страница альбома", "/users/demo/1001/", "Socket Error # "},
         .legacy = StepEnd{1, "Первая страница альбома", "/album.php?id=1001", "Request for "}},
    })),
    agtest::CaseName<FailureStep::ParamType>);

} // namespace
} // namespace clitest
