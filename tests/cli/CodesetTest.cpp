// Under a locale whose codeset is not UTF-8 (KOI8-R, Windows-1251) both command lines write
// their texts in that codeset, the Ctrl-C notice of the signal handler included, while the
// photos' files keep their names and a photo list (-g) writes them as they are on disk.

#include "tests/cli/EndToEnd.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace clitest {
namespace {

struct CodesetRow {
    std::string name;
    const char* locale;
    const char* codeset;
    enum class Scene { Download, FailedPhoto, List, CtrlC } scene;
    std::optional<Runs> albumgrab = kRuns;
    std::optional<Runs> legacy = kRuns;
};

using Scene = CodesetRow::Scene;

class Codesets : public ProgramTable<CodesetRow> {};

TEST_P(Codesets, TextsComeInTheLocalesCodesetFileNamesAsOnDisk) {
    const CodesetRow& c = Case();
    if (!LocaleInstalled(c.locale))
        GTEST_SKIP() << "the " << c.locale << " locale is missing: scripts/setup generates it";
    QStringList siteOptions;
    QStringList options;
    if (c.scene == Scene::FailedPhoto)
        siteOptions = {"--flaky-photo", "1", "--flaky-status", "404"};
    if (c.scene == Scene::CtrlC)
        siteOptions = {"--photo-delay-ms", "300"};
    if (c.scene == Scene::List)
        options = {"-g"};
    SampleSiteProcess site(siteOptions);
    QProcessEnvironment environment = HeadlessEnvironment(site.Base());
    environment.insert("LANG", c.locale);
    agtest::RunningChild child =
        Start(TheProgram().exe,
              options + QStringList{Q(AlbumAddress(TheProgram(), site.Base())), Q(PhotoFolder())},
              environment);
    if (c.scene == Scene::CtrlC) {
        ASSERT_TRUE(
            WaitForError(child, EncodedIn("Скачивание: изображение 3 из 25 ...", c.codeset)))
            << child.Error();
        child.Signal(SIGINT);
    }
    const RunResult result = Finish(child);
    ASSERT_TRUE(result.finished);
    const std::optional<std::string> said = DecodedFrom(result.err, c.codeset);
    ASSERT_TRUE(said) << result.err;
    const std::vector<std::string> lines = Lines(*said);
    EXPECT_TRUE(Contains(lines, "Получение информации об альбоме...")) << *said;

    switch (c.scene) {
    case Scene::Download:
        EXPECT_EQ(result.exitCode, 0) << *said;
        EXPECT_EQ(result.out, EncodedIn("Готово. Скачано 25 изображений\n", c.codeset));
        EXPECT_TRUE(Contains(lines, "Скачивание: изображение 25 из 25 ...")) << *said;
        ExpectFolderHolds(PhotoFolder(), ExpectedFiles(25));
        break;
    case Scene::FailedPhoto: {
        EXPECT_EQ(result.exitCode, 4) << *said;
        // The file name is shown in the codeset; on disk the others keep theirs.
        const std::vector<std::string> failures = FailureLines(*said);
        ASSERT_EQ(failures.size(), 1u) << *said;
        ExpectFailureLine(failures[0], 1, "404");
        std::map<std::string, int> stored = ExpectedFiles(25);
        stored.erase(PhotoFileName(1));
        ExpectFolderHolds(PhotoFolder(), stored);
        break;
    }
    case Scene::List:
        EXPECT_EQ(result.exitCode, 0) << *said;
        // The list's names are UTF-8, as a download writes them to disk.
        EXPECT_TRUE(result.out.starts_with("1\t" + PhotoFileName(1) + "\t")) << result.out;
        EXPECT_EQ(Lines(result.out).size(), 25u) << result.out;
        break;
    case Scene::CtrlC:
        EXPECT_EQ(result.exitCode, 130) << *said;
        EXPECT_TRUE(Contains(lines, kStoppingNotice)) << *said;
        EXPECT_TRUE(result.out.starts_with(EncodedIn("Отменено! Скачано ", c.codeset)))
            << result.out;
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Codesets,
    testing::ValuesIn(ForEachProgram(std::vector<CodesetRow>{
        {.name = "Koi8rDownload",
         .locale = "ru_RU.KOI8-R",
         .codeset = "KOI8-R",
         .scene = Scene::Download},
        {.name = "Koi8rFailedPhoto",
         .locale = "ru_RU.KOI8-R",
         .codeset = "KOI8-R",
         .scene = Scene::FailedPhoto},
        {.name = "Koi8rList", .locale = "ru_RU.KOI8-R", .codeset = "KOI8-R", .scene = Scene::List},
        {.name = "Koi8rCtrlC",
         .locale = "ru_RU.KOI8-R",
         .codeset = "KOI8-R",
         .scene = Scene::CtrlC},
        {.name = "Cp1251Download",
         .locale = "ru_RU.CP1251",
         .codeset = "CP1251",
         .scene = Scene::Download},
        {.name = "Cp1251FailedPhoto",
         .locale = "ru_RU.CP1251",
         .codeset = "CP1251",
         .scene = Scene::FailedPhoto},
    })),
    agtest::CaseName<Codesets::ParamType>);

} // namespace
} // namespace clitest
