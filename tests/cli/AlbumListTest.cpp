// -i: the albums of a list, one after another, each into a folder of its own named after its
// address; an album that fails does not stop the list, and the exit status is the worst; a stop
// ends the list with its account and names the albums not run.

#include "tests/cli/EndToEnd.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <csignal>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace clitest {
namespace {

struct AlbumListRow {
    std::string name;
    /// The list comes on standard input ("-i -"), else from a file.
    bool fromStandardInput;
    std::optional<Runs> albumgrab = {};
    std::optional<Runs> legacy = {};
};

class AlbumList : public ProgramTable<AlbumListRow> {};

/// The folder of album `number` of the sample site in the list's folder.
std::string AlbumFolder(const Program& program, int number) {
    return program.currentLayout ? std::string(sample::kUser) + "_" + std::to_string(number)
                                 : std::to_string(number);
}

TEST_P(AlbumList, RunsEveryAlbumIntoItsOwnFolder) {
    const Program& program = TheProgram();
    // Photo 5 fails its first request only: the album loses it; the same address again later is
    // not run again.
    SampleSiteProcess site({"--flaky-photo", "5"});
    const std::string album = AlbumAddress(program, site.Base());
    const std::string unknown = AlbumAddress(program, site.Base(), 999);
    const std::string list = "# albums\n"
                             "  " +
                             album +
                             " \t\n"
                             "\n"
                             "   \n" +
                             unknown + "\n" +
                             "not an address\n"
                             "#" +
                             album + "\n" + album; // no line end at the end
    const std::string folder = PhotoFolder();

    QStringList arguments{"-i", "-", Q(folder)};
    if (!Case().fromStandardInput) {
        const std::string listFile = dir_.path().toStdString() + "/albums.txt";
        QFile file(Q(listFile));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(list.data(), static_cast<qint64>(list.size()));
        file.close();
        arguments = {"--input-file", Q(listFile), Q(folder)};
    }
    agtest::RunningChild child = Start(program.exe, arguments, HeadlessEnvironment(""),
                                       Case().fromStandardInput ? list : "");
    const RunResult result = Finish(child);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 1) << result.err;

    EXPECT_EQ(Lines(result.out), (std::vector<std::string>{
                                     "Альбом 1 из 4: " + album,
                                     "Готово. Скачано 24 изображений",
                                     "Альбом 2 из 4: " + unknown,
                                     "Альбом 3 из 4: not an address",
                                     "Альбом 4 из 4: " + album,
                                     "Этот адрес уже был в списке (альбом 1): альбом не "
                                     "скачивается ещё раз",
                                     "Альбомов: 4; готово: 0, с потерянными фото: 1, не удалось: "
                                     "2, не запущено: 1",
                                 }))
        << result.err;

    const std::vector<std::string> failures = FailureLines(result.err);
    ASSERT_EQ(failures.size(), 1u) << result.err;
    ExpectFailureLine(failures[0], 5, "503");
    EXPECT_TRUE(Contains(Lines(result.err), "Сохранено 24, пропущено (уже были в папке) 0, не "
                                            "сохранено 1"))
        << result.err;
    EXPECT_TRUE(
        Contains(Lines(result.err), "Из адреса альбома не получается имя папки: not an address"))
        << result.err;

    // The unknown album's folder, made before its first page was asked for, goes again once the
    // album has failed; the address that names none gets none.
    EXPECT_EQ(QDir(Q(folder)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries, QDir::Name),
              (QStringList{Q(AlbumFolder(program, sample::kAlbumNumber))}));
    std::map<std::string, int> stored = ExpectedFiles(25);
    stored.erase(PhotoFileName(5));
    ExpectFolderHolds(folder + "/" + AlbumFolder(program, sample::kAlbumNumber), stored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlbumList,
    testing::ValuesIn(ForEachProgram(std::vector<AlbumListRow>{
        {.name = "FromFile", .fromStandardInput = false, .albumgrab = kRuns, .legacy = kRuns},
        {.name = "FromStandardInput",
         .fromStandardInput = true,
         .albumgrab = kRuns,
         .legacy = kRuns},
    })),
    agtest::CaseName<AlbumList::ParamType>);

/// A list that cannot be read is bad usage: nothing is asked of any site and no folder made.
TEST(AlbumListFile, UnreadableIsBadUsage) {
    for (const Program& program : {kAlbumgrab, kLegacy}) {
        if (program.exe.empty())
            continue;
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string folder = dir.path().toStdString() + "/photos";
        const auto result = clitest::Run(
            program.exe, {"-i", Q(dir.path().toStdString() + "/missing.txt"), Q(folder)},
            HeadlessEnvironment(""));
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, 2) << program.name;
        EXPECT_NE(result.err.find("missing.txt"), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(QDir(Q(folder)).exists());
    }
}

/// Ctrl-C ends the list with the album under way: no later album starts; the account counts the
/// album stopped and those not run, and standard error names the albums not run, as the list
/// has them, but for a repeat of one that ran; the error file holds them as a list.
class AlbumListStop : public ProgramTable<AlbumListRow> {};

TEST_P(AlbumListStop, CtrlCNamesTheAlbumsNotRun) {
    const Program& program = TheProgram();
    SampleSiteProcess site({"--photo-delay-ms", "300"});
    const std::string album = AlbumAddress(program, site.Base());
    const std::string other = AlbumAddress(program, site.Base(), 1002);
    const std::string third = AlbumAddress(program, "http://user:secret@127.0.0.1:1", 3003);
    const std::string list =
        album + "\n" + other + "\n# a comment\n" + album + "\n  " + third + " \t Поездка \n";
    const std::string errors = dir_.path().toStdString() + "/errors.txt";
    QStringList arguments{"-i", "-", "--error-file", Q(errors), Q(PhotoFolder())};
    if (!Case().fromStandardInput) {
        const std::string listFile = dir_.path().toStdString() + "/albums.txt";
        ASSERT_TRUE(agtest::WriteFile(listFile, list));
        arguments = {"-i", Q(listFile), "--error-file", Q(errors), Q(PhotoFolder())};
    }
    agtest::RunningChild child = Start(program.exe, arguments, HeadlessEnvironment(""),
                                       Case().fromStandardInput ? list : "");
    ASSERT_TRUE(WaitForError(child, "Скачивание: изображение 2 из 25 ...")) << child.Error();
    child.Signal(SIGINT);
    const RunResult result = Finish(child);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 130) << result.err;
    const std::vector<std::string> out = Lines(result.out);
    ASSERT_EQ(out.size(), 3u) << result.out;
    EXPECT_EQ(out[0], "Альбом 1 из 4: " + album);
    EXPECT_TRUE(out[1].starts_with("Отменено! Скачано ")) << out[1];
    EXPECT_EQ(out[2], "Альбомов: 4; готово: 0, с потерянными фото: 0, не удалось: 0, прервано: "
                      "1, не запущено: 3");
    const std::vector<std::string> errLines = Lines(result.err);
    ASSERT_GE(errLines.size(), 3u) << result.err;
    EXPECT_EQ(std::vector<std::string>(errLines.end() - 3, errLines.end()),
              (std::vector<std::string>{"Не запущены после остановки:", other,
                                        AlbumAddress(program, "http://user:***@127.0.0.1:1", 3003) +
                                            "\tПоездка"}))
        << result.err;

    // The error file holds them as a list to run again: the album stopped and the albums not
    // run, each with its folder, not the repeat; the password as typed, for the owner alone.
    std::vector<std::string> records;
    for (const std::string& line : Lines(agtest::ReadFile(errors)))
        records.push_back(line.starts_with("# ") ? line.substr(line.find(" exit ")) : line);
    const std::string notRun = " exit 130: not run: the list was stopped before it";
    EXPECT_EQ(records,
              (std::vector<std::string>{" exit 130: stopped by Ctrl-C",
                                        album + "\t" + AlbumFolder(program, sample::kAlbumNumber),
                                        notRun, other + "\t" + AlbumFolder(program, 1002), notRun,
                                        third + "\tПоездка"}));
    EXPECT_EQ(QFile::permissions(Q(errors)),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlbumListStop,
    testing::ValuesIn(ForEachProgram(std::vector<AlbumListRow>{
        {.name = "FromFile", .fromStandardInput = false, .albumgrab = kRuns, .legacy = kRuns},
        {.name = "FromStandardInput",
         .fromStandardInput = true,
         .albumgrab = kRuns,
         .legacy = kRuns},
    })),
    agtest::CaseName<AlbumListStop::ParamType>);

} // namespace
} // namespace clitest
