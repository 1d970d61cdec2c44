// Each program from start to end: the whole album stored, the help and the version, the quiet
// mode, the photo folder made or refused, no display, and Ctrl-C once and twice.

#include "tests/cli/EndToEnd.h"

#include "tests/support/CaseName.h"
#include "tests/support/LoopbackServer.h"

#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace clitest {
namespace {

/// A temporary folder per test; `Folder()` names a photo folder inside it that does not exist.
class EndToEnd : public testing::TestWithParam<Program> {
protected:
    void SetUp() override {
        if (GetParam().exe.empty())
            GTEST_SKIP() << GetParam().name << " is not built";
        ASSERT_TRUE(dir_.isValid());
    }
    std::string Folder() const { return dir_.path().toStdString() + "/Альбом"; }
    const std::string& Exe() const { return GetParam().exe; }

    QTemporaryDir dir_;
};

TEST_P(EndToEnd, StoresTheWholeAlbumByteForByte) {
    SampleSiteProcess site;
    const auto result = clitest::Run(Exe(), {Q(AlbumAddress(GetParam(), site.Base())), Q(Folder())},
                                     HeadlessEnvironment(site.Base()));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Готово. Скачано 25 изображений\n");

    // Every status text, each as a line of its own (standard error is no terminal here).
    const auto lines = Lines(result.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Получение информации об альбоме...");
    EXPECT_TRUE(Contains(lines, "Получение информации: страница 3 из 3 ...")) << result.err;
    EXPECT_TRUE(Contains(lines, "Скачивание: изображение 1 из 25 ...")) << result.err;
    EXPECT_TRUE(Contains(lines, "Скачивание: изображение 25 из 25 ...")) << result.err;
    EXPECT_EQ(lines.back(), "Готово. Скачано 25 изображений");

    ExpectFolderHolds(Folder(), ExpectedFiles(25));
}

TEST_P(EndToEnd, HelpListsUsageOptionsAndTheVariable) {
    const auto result = clitest::Run(Exe(), {"--help"}, HeadlessEnvironment(""));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find("Usage: "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("--site-base"), std::string::npos);
    EXPECT_NE(result.out.find("ALBUMGRAB_SITE_BASE"), std::string::npos);
    EXPECT_NE(result.out.find("--version"), std::string::npos);
    EXPECT_NE(result.out.find("--skip-existing"), std::string::npos);

    for (const QString option : {"--version", "-V"}) {
        const auto version = clitest::Run(Exe(), {option}, HeadlessEnvironment(""));
        EXPECT_EQ(version.exitCode, 0) << option.toStdString();
        EXPECT_EQ(version.out,
                  GetParam().currentLayout ? "albumgrab 0.45\n" : "albumgrab-legacy 0.2\n");
    }
    const auto lower = clitest::Run(Exe(), {"-v"}, HeadlessEnvironment(""));
    EXPECT_EQ(lower.exitCode, 2) << "-v is no longer the version";
    EXPECT_EQ(lower.out, "");
}

TEST_P(EndToEnd, QuietShowsOnlyTheFinalStatus) {
    SampleSiteProcess site;
    const auto result =
        clitest::Run(Exe(), {"-q", Q(AlbumAddress(GetParam(), site.Base())), Q(Folder())},
                     HeadlessEnvironment(site.Base()));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Готово. Скачано 25 изображений\n");
    EXPECT_EQ(result.err, "");
    ExpectFolderHolds(Folder(), ExpectedFiles(25));
}

TEST_P(EndToEnd, FolderWithTwoMissingLevelsIsCreated) {
    SampleSiteProcess site;
    const std::string folder = Folder() + "/2024/лето";
    const auto result = clitest::Run(Exe(), {Q(AlbumAddress(GetParam(), site.Base())), Q(folder)},
                                     HeadlessEnvironment(site.Base()));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Готово. Скачано 25 изображений\n");
    ExpectFolderHolds(folder, ExpectedFiles(25));
}

/// A photo folder below a plain file: it can never be made.
std::string FolderUnderAFile(const QTemporaryDir& dir) {
    const std::string file = dir.path().toStdString() + "/file";
    QFile(Q(file)).open(QIODevice::WriteOnly);
    return file + "/photos";
}

TEST_P(EndToEnd, FolderUnderAFileEndsTheJobBeforeAnyRequest) {
    agtest::LoopbackServer server;
    const std::string folder = FolderUnderAFile(dir_);
    const auto result = clitest::Run(Exe(), {Q(AlbumAddress(GetParam(), server.Base())), Q(folder)},
                                     HeadlessEnvironment(server.Base()));
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.out, "");
    const auto lines = Lines(result.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Не удалось создать папку для фотографий " + folder +
                                "/: " + dir_.path().toStdString() + "/file — это файл, а не папка");
    EXPECT_TRUE(server.Targets().empty()) << "the site was asked for " << server.Targets().front();
}

TEST_P(EndToEnd, NoArgumentsAndNoDisplaySaysSoInOneLine) {
    const auto result = clitest::Run(Exe(), {}, HeadlessEnvironment(""));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.out, "");
    const std::string& name = GetParam().name;
    EXPECT_TRUE(result.err.starts_with(name + ": no display found")) << result.err;
    EXPECT_TRUE(result.err.ends_with(name + " --help\n")) << result.err;
    EXPECT_EQ(Lines(result.err).size(), 1u) << result.err;
}

TEST_P(EndToEnd, FirstCtrlCFinishesThePhotoUnderWayThenCancels) {
    // Each photo takes a while to answer, so the press falls inside photo 3.
    SampleSiteProcess site({"--photo-delay-ms", "500"});
    agtest::RunningChild child =
        Start(Exe(), {Q(AlbumAddress(GetParam(), site.Base())), Q(Folder())},
              HeadlessEnvironment(site.Base()));
    ASSERT_TRUE(WaitForError(child, "Скачивание: изображение 3 из 25 ...")) << child.Error();
    child.Signal(SIGINT);
    const auto result = Finish(child);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 130) << result.err;

    // The photo under way (3, or a later one on a slow machine) was finished and counted.
    const std::string prefix = "Отменено! Скачано ";
    ASSERT_TRUE(result.out.starts_with(prefix)) << result.out;
    const int stored = std::atoi(result.out.c_str() + prefix.size());
    EXPECT_GE(stored, 3);
    EXPECT_LT(stored, 25);
    EXPECT_EQ(result.out, "Отменено! Скачано " + std::to_string(stored) + " изображений\n");
    ExpectFolderHolds(Folder(), ExpectedFiles(stored));
    EXPECT_TRUE(Contains(Lines(result.err), kStoppingNotice)) << result.err;
}

TEST_P(EndToEnd, SecondCtrlCStopsAtOnceAndLeavesNoPartialPhoto) {
    // Photo 3 sends half its bytes and then nothing more: only the second press can end it
    // before the client's own stall limit (60 s, beyond the time this test waits).
    SampleSiteProcess site({"--stall-photo", "3"});
    agtest::RunningChild child =
        Start(Exe(), {Q(AlbumAddress(GetParam(), site.Base())), Q(Folder())},
              HeadlessEnvironment(site.Base()));
    ASSERT_TRUE(WaitForError(child, "Скачивание: изображение 3 из 25 ...")) << child.Error();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    child.Signal(SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    child.Signal(SIGINT);
    const auto result = Finish(child, std::chrono::seconds(40));
    ASSERT_TRUE(result.finished) << "the second Ctrl-C did not end the program";
    EXPECT_EQ(result.exitCode, 130) << result.err;
    EXPECT_EQ(result.out, "") << "no final status after the second Ctrl-C";
    const auto lines = Lines(result.err);
    // The line counts the photos stored before the stop: the two before the stalled one.
    EXPECT_TRUE(!lines.empty() && lines.back() == "Прервано; сохранено изображений: 2")
        << result.err;
    ExpectFolderHolds(Folder(), ExpectedFiles(2));
}

INSTANTIATE_TEST_SUITE_P(Programs, EndToEnd, testing::Values(kAlbumgrab, kLegacy),
                         agtest::CaseName<EndToEnd::ParamType>);

} // namespace
} // namespace clitest
