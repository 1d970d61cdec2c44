// --skip-existing leaves the files already in the folder and fetches the rest; without it every
// photo is fetched again.

#include "tests/cli/EndToEnd.h"

#include "tests/support/TestFiles.h"
#include "tools/sample-site/SiteAddresses.h"

#include <QFile>
#include <gtest/gtest.h>

#include <string>

namespace clitest {
namespace {

using agtest::ReadFile;

TEST(SkipExisting, LeavesFilesAlreadyThereAndFetchesTheRest) {
    if (kAlbumgrab.exe.empty())
        GTEST_SKIP() << "albumgrab is not built";
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    for (const char* name : {"Sea1.jpg", "Утро.jpg"}) {
        QFile file(Q(folder + "/" + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    SampleSiteProcess site;
    const auto environment = HeadlessEnvironment(site.Base());
    const QString album = Q(sample::AlbumAddress(site.Base()));

    auto result = clitest::Run(kAlbumgrab.exe, {"--skip-existing", album, Q(folder)}, environment);
    EXPECT_EQ(result.exitCode, 0) << "a skipped photo is no failure\n" << result.err;
    EXPECT_EQ(result.out, "Готово. Скачано 23 изображений\n");
    EXPECT_TRUE(FailureLines(result.err).empty()) << result.err;
    EXPECT_EQ(Lines(result.err).back(),
              "Сохранено 23, пропущено (уже были в папке) 2, не сохранено 0");
    EXPECT_EQ(ReadFile(folder + "/Sea1.jpg"), "kept");
    EXPECT_EQ(ReadFile(folder + "/Утро.jpg"), "kept");
    EXPECT_EQ(ReadFile(folder + "/Sea2.jpg"), DefaultAlbum().At(3).jpeg);

    // Without the option every photo is fetched again and replaces what was there.
    result = clitest::Run(kAlbumgrab.exe, {album, Q(folder)}, environment);
    EXPECT_EQ(result.out, "Готово. Скачано 25 изображений\n");
    ExpectFolderHolds(folder, ExpectedFiles(25));
}

} // namespace
} // namespace clitest
