// -j N: photos fetched in parallel are stored under the names, and with the bytes, that one at
// a time gives; Ctrl-C once starts no further photo, twice stops them all.

#include "tests/cli/EndToEnd.h"

#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace clitest {
namespace {

struct ParallelCase {
    std::string name;
    QStringList siteOptions;
    QStringList options; ///< given before the album address
    /// Files that are in the folder before the run, holding "kept".
    std::vector<int> kept;
    int exitStatus;
    std::string out;
    /// The photo (from 1) named as not stored, or 0.
    int failed;
    /// Each program's reason for the photo not stored (empty when none is), as its column.
    std::optional<std::string> albumgrab = "";
    std::optional<std::string> legacy = "";
};

class ParallelPhotos : public ProgramTable<ParallelCase> {};

TEST_P(ParallelPhotos, StoreWhatOneAtATimeStoresUnderTheSameNames) {
    const ParallelCase& c = Case();
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/photos";
    QDir().mkpath(Q(folder));
    for (const int n : c.kept) {
        QFile file(Q(folder + "/" + PhotoFileName(n)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    SampleSiteProcess site(c.siteOptions);
    const auto result =
        clitest::Run(TheProgram().exe,
                     c.options + QStringList{Q(AlbumAddress(TheProgram(), site.Base())), Q(folder)},
                     HeadlessEnvironment(site.Base()));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, c.exitStatus) << result.err;
    EXPECT_EQ(result.out, c.out);

    std::map<std::string, int> expected = ExpectedFiles(25);
    const std::vector<std::string> failures = FailureLines(result.err);
    if (c.failed == 0) {
        EXPECT_TRUE(failures.empty()) << result.err;
    } else {
        ASSERT_EQ(failures.size(), 1u) << result.err;
        ExpectFailureLine(failures[0], c.failed, GetParam().Expected());
        expected.erase(PhotoFileName(c.failed));
    }
    std::vector<std::string> kept;
    for (const int n : c.kept) {
        EXPECT_EQ(agtest::ReadFile(folder + "/" + PhotoFileName(n)), "kept");
        expected.erase(PhotoFileName(n));
        kept.push_back(PhotoFileName(n));
    }
    ExpectFolderHolds(folder, expected, kept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParallelPhotos,
    testing::ValuesIn(ForEachProgram(std::vector<ParallelCase>{
        {"FourAtOnce", {}, {"-j", "4"}, {}, 0, "Готово. Скачано 25 изображений\n", 0},
        {"SixteenAtOnceWithDelays",
         {"--photo-delay-ms", "50"},
         {"--jobs", "16"},
         {},
         0,
         "Готово. Скачано 25 изображений\n",
         0},
        {"SkipExisting",
         {},
         {"-j", "4", "--skip-existing"},
         {3, 16},
         0,
         "Готово. Скачано 23 изображений\n",
         0},
        {"OneFailedAmongParallel",
         {"--missing-photo", "5"},
         {"-j", "4"},
         {},
         4,
         "Готово. Скачано 24 изображений\n",
         5,
         "404 Not Found",
         "404 Not Found"},
        {"RetriedAmongParallel",
         {"--flaky-photo", "2"},
         {"-j", "4", "--retries", "1"},
         {},
         0,
         "Готово. Скачано 25 изображений\n",
         0},
    })),
    agtest::CaseName<ParallelPhotos::ParamType>);

TEST(ParallelPhotosStop, FirstCtrlCStartsNoFurtherPhotoAndFinishesThoseUnderWay) {
    if (kAlbumgrab.exe.empty())
        GTEST_SKIP() << "albumgrab is not built";
    SampleSiteProcess site({"--photo-delay-ms", "500"});
    RunningJob job(kAlbumgrab, site, {"-j", "4"});
    const std::string& folder = job.Folder();
    ASSERT_TRUE(WaitForError(job.Child(), "Скачивание: изображение 1 из 25 ..."))
        << job.Child().Error();
    job.PressCtrlC();
    const auto result = Finish(job.Child());
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 130) << result.err;
    const std::string prefix = "Отменено! Скачано ";
    ASSERT_TRUE(result.out.starts_with(prefix)) << result.out;
    const int stored = std::atoi(result.out.c_str() + prefix.size());
    EXPECT_GE(stored, 4) << "the photos under way were finished";
    EXPECT_LT(stored, 25);
    // Photos start in order and every one started is finished: the first `stored` ones.
    ExpectFolderHolds(folder, ExpectedFiles(stored));
}

TEST(ParallelPhotosStop, SecondCtrlCStopsThemAllAndLeavesNoPartialPhoto) {
    if (kAlbumgrab.exe.empty())
        GTEST_SKIP() << "albumgrab is not built";
    // Photo 3 sends half its bytes and then nothing more; the others go on beside it.
    SampleSiteProcess site({"--stall-photo", "3"});
    RunningJob job(kAlbumgrab, site, {"-j", "4"});
    const std::string& folder = job.Folder();
    ASSERT_TRUE(WaitForError(job.Child(), "Скачивание: изображение 24 из 25 ..."))
        << job.Child().Error();
    job.PressCtrlC();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    job.PressCtrlC();
    const auto result = Finish(job.Child(), std::chrono::seconds(40));
    ASSERT_TRUE(result.finished) << "the second Ctrl-C did not end the program";
    EXPECT_EQ(result.exitCode, 130) << result.err;
    EXPECT_EQ(result.out, "");
    std::map<std::string, int> expected = ExpectedFiles(25);
    expected.erase(PhotoFileName(3));
    ExpectFolderHolds(folder, expected);
}

} // namespace
} // namespace clitest
