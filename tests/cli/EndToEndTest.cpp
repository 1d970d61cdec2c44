// The real executables in command-line mode against the sample site, as a user runs them:
// headless (no display in their environment), their output and exit status read back.

#include "tests/cli/ProgramRun.h"
#include "tests/cli/SampleSiteProcess.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/FolderListing.h"
#include "tests/support/LoopbackRelay.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestFiles.h"
#include "tools/sample-site/SampleAlbum.h"
#include "tools/sample-site/SiteAddresses.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <optional>
#include <ostream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using agtest::FileNames;
using agtest::ReadFile;
using clitest::SampleSiteProcess;

struct Program {
    std::string name;
    std::string exe; ///< empty when the program is not built
    bool currentLayout;
};

void PrintTo(const Program& program, std::ostream* os) {
    *os << program.name;
}

const Program kAlbumgrab{"albumgrab", ALBUMGRAB_EXE, true};
const Program kLegacy{"albumgrab_legacy", LEGACY_EXE, false};

std::string AlbumAddress(const Program& program, const std::string& base,
                         int album = sample::kAlbumNumber) {
    return program.currentLayout ? sample::AlbumAddress(base, album)
                                 : sample::LegacyAlbumAddress(base, album);
}

// The file name each photo of the default album gets in both programs: names are made unique
// with letter case ignored, across pages, so no photo replaces another.
const std::vector<std::string> kNames = {
    "Закат над морем",
    "Sea",
    "Sea1",
    "Sea2",
    "Sea 5",
    "Sea6",
    "2006",
    "2007",
    "Закат",
    "закат1",
    "Лес_поле",
    "Кот Васька",
    "Ёлка",
    "sea3",
    "Москва_ Кремль",
    "Утро",
    "Утро1",
    "Прогулка",
    "Дом 1",
    "Дом2",
    "Мост",
    "Река",
    "Озеро",
    "Горы",
    "Закат2",
};

/// File name -> index of the photo whose bytes it must hold, after the first `photos` photos.
std::map<std::string, int> ExpectedFiles(int photos) {
    std::map<std::string, int> files;
    for (int i = 0; i < photos; ++i)
        files[kNames[static_cast<std::size_t>(i)] + ".jpg"] = i;
    return files;
}

/// The album that the site serves with its default settings, built again here.
const sample::SampleAlbum& DefaultAlbum() {
    static const sample::SampleAlbum album{sample::AlbumSettings{}};
    return album;
}

/// `folder` holds exactly the expected files, each byte for byte the photo it names.
void ExpectFolderHolds(const std::string& folder, const std::map<std::string, int>& expected) {
    std::vector<std::string> names;
    for (const auto& [name, index] : expected)
        names.push_back(name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(FileNames(folder), names);
    for (const auto& [name, index] : expected) {
        const std::string bytes = ReadFile(folder + "/" + name);
        EXPECT_TRUE(bytes == DefaultAlbum().At(index).jpeg)
            << name << " does not hold photo " << index + 1 << " (" << bytes.size() << " bytes)";
    }
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

const std::string kStoppingNotice =
    "Остановка после текущего изображения; нажмите Ctrl-C ещё раз, чтобы остановить сразу";

/// The file name photo `number` (from 1) of the default album gets, in both programs.
std::string PhotoFileName(int number) {
    return kNames[static_cast<std::size_t>(number - 1)] + ".jpg";
}

/// The address photo `number` (from 1) of the default album is fetched from.
std::string PhotoAddressOf(const Program& program, const std::string& base, int number) {
    const sample::Photo& photo = DefaultAlbum().At(number - 1);
    return program.currentLayout ? sample::PhotoAddress(base, photo)
                                 : sample::LegacyPhotoAddress(base, photo);
}

/// The lines that name a photo as not stored.
std::vector<std::string> FailureLines(const std::string& err) {
    std::vector<std::string> found;
    for (const std::string& line : Lines(err))
        if (line.starts_with("Не сохранено изображение "))
            found.push_back(line);
    return found;
}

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
                                     clitest::HeadlessEnvironment(site.Base()));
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
    const auto result = clitest::Run(Exe(), {"--help"}, clitest::HeadlessEnvironment(""));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find("Usage: "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("--site-base"), std::string::npos);
    EXPECT_NE(result.out.find("ALBUMGRAB_SITE_BASE"), std::string::npos);
    EXPECT_NE(result.out.find("--version"), std::string::npos);
    EXPECT_EQ(result.out.find("--skip-existing") != std::string::npos, GetParam().currentLayout);

    for (const QString option : {"--version", "-V"}) {
        const auto version = clitest::Run(Exe(), {option}, clitest::HeadlessEnvironment(""));
        EXPECT_EQ(version.exitCode, 0) << option.toStdString();
        EXPECT_EQ(version.out,
                  GetParam().currentLayout ? "albumgrab 0.45\n" : "albumgrab-legacy 0.2\n");
    }
    const auto lower = clitest::Run(Exe(), {"-v"}, clitest::HeadlessEnvironment(""));
    EXPECT_EQ(lower.exitCode, 2) << "-v is no longer the version";
    EXPECT_EQ(lower.out, "");
}

TEST_P(EndToEnd, QuietShowsOnlyTheFinalStatus) {
    SampleSiteProcess site;
    const auto result =
        clitest::Run(Exe(), {"-q", Q(AlbumAddress(GetParam(), site.Base())), Q(Folder())},
                     clitest::HeadlessEnvironment(site.Base()));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Готово. Скачано 25 изображений\n");
    EXPECT_EQ(result.err, "");
    ExpectFolderHolds(Folder(), ExpectedFiles(25));
}

TEST_P(EndToEnd, FolderWithTwoMissingLevelsIsCreated) {
    SampleSiteProcess site;
    const std::string folder = Folder() + "/2024/лето";
    const auto result = clitest::Run(Exe(), {Q(AlbumAddress(GetParam(), site.Base())), Q(folder)},
                                     clitest::HeadlessEnvironment(site.Base()));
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
                                     clitest::HeadlessEnvironment(server.Base()));
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.out, "");
    const auto lines = Lines(result.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(),
              "Не удалось создать папку для фотографий " + folder + "/: Not a directory");
    EXPECT_TRUE(server.Targets().empty()) << "the site was asked for " << server.Targets().front();
}

TEST_P(EndToEnd, NoArgumentsAndNoDisplaySaysSoInOneLine) {
    const auto result = clitest::Run(Exe(), {}, clitest::HeadlessEnvironment(""));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.out, "");
    const std::string name = GetParam().currentLayout ? "albumgrab" : "albumgrab-legacy";
    EXPECT_TRUE(result.err.starts_with(name + ": no display found")) << result.err;
    EXPECT_TRUE(result.err.ends_with(name + " --help\n")) << result.err;
    EXPECT_EQ(Lines(result.err).size(), 1u) << result.err;
}

TEST_P(EndToEnd, FirstCtrlCFinishesThePhotoUnderWayThenCancels) {
    // Each photo takes a while to answer, so the press falls inside photo 3.
    SampleSiteProcess site({"--photo-delay-ms", "500"});
    QProcess process;
    clitest::Start(process, Exe(), {Q(AlbumAddress(GetParam(), site.Base())), Q(Folder())},
                   clitest::HeadlessEnvironment(site.Base()));
    std::string err;
    ASSERT_TRUE(clitest::WaitForError(process, "Скачивание: изображение 3 из 25 ...", err)) << err;
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    const auto result = clitest::Finish(process, err);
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
    QProcess process;
    clitest::Start(process, Exe(), {Q(AlbumAddress(GetParam(), site.Base())), Q(Folder())},
                   clitest::HeadlessEnvironment(site.Base()));
    std::string err;
    ASSERT_TRUE(clitest::WaitForError(process, "Скачивание: изображение 3 из 25 ...", err)) << err;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto pid = static_cast<pid_t>(process.processId());
    ::kill(pid, SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(pid, SIGINT);
    ASSERT_TRUE(process.waitForFinished(40000)) << "the second Ctrl-C did not end the program";
    const auto result = clitest::Finish(process, err);
    EXPECT_EQ(result.exitCode, 130) << result.err;
    EXPECT_EQ(result.out, "") << "no final status after the second Ctrl-C";
    const auto lines = Lines(result.err);
    EXPECT_TRUE(!lines.empty() && lines.back() == "Прервано") << result.err;
    ExpectFolderHolds(Folder(), ExpectedFiles(2));
}

INSTANTIATE_TEST_SUITE_P(Programs, EndToEnd, testing::Values(kAlbumgrab, kLegacy),
                         [](const testing::TestParamInfo<Program>& info) {
                             return info.param.name;
                         });

// --- Exit statuses -------------------------------------------------------------------------

struct ExitCase {
    std::string name;
    Program program;
    /// Arguments; "{base}", "{dead}" and "{folder}" are replaced by the site's address, an
    /// address where nothing listens, and a photo folder.
    QStringList arguments;
    int exitStatus;
    std::string errorPart;
};

void PrintTo(const ExitCase& c, std::ostream* os) {
    *os << c.name;
}

class ExitStatus : public testing::TestWithParam<ExitCase> {};

TEST_P(ExitStatus, EndsWithItsStatusAndMessage) {
    const ExitCase& c = GetParam();
    if (c.program.exe.empty())
        GTEST_SKIP() << c.program.name << " is not built";
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/photos";
    SampleSiteProcess site;
    const std::string dead = clitest::DeadSiteBase();
    QStringList arguments;
    for (QString argument : c.arguments)
        arguments << argument.replace("{base}", Q(site.Base()))
                         .replace("{dead}", Q(dead))
                         .replace("{folder}", Q(folder));

    const auto result =
        clitest::Run(c.program.exe, arguments, clitest::HeadlessEnvironment(site.Base()));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, c.exitStatus) << result.err;
    EXPECT_EQ(result.out, "") << "only a job that ran through prints its final status";
    QString errorPart = Q(c.errorPart);
    errorPart.replace("{dead}", Q(dead));
    EXPECT_NE(result.err.find(errorPart.toStdString()), std::string::npos) << result.err;
    EXPECT_FALSE(result.err.empty());
    EXPECT_TRUE(FileNames(folder).empty());
}

const QString kAlbum = "{base}/users/demo/1001/";
const QString kLegacyAlbum = "{base}/album.php?id=1001";

INSTANTIATE_TEST_SUITE_P(
    Cases, ExitStatus,
    testing::Values(
        ExitCase{"UnknownAlbum",
                 kAlbumgrab,
                 {"{base}/users/demo/9999/", "{folder}"},
                 1,
                 "404 Not Found"},
        ExitCase{
            "NoServer", kAlbumgrab, {"{dead}/users/demo/1001/", "{folder}"}, 1, "Socket Error"},
        ExitCase{"LegacyNoServer",
                 kLegacy,
                 {"--site-base", "{dead}", kLegacyAlbum, "{folder}"},
                 1,
                 "{dead}"},
        ExitCase{"EmptyFolderText", kAlbumgrab, {kAlbum, ""}, 1, "Не указана папка для фотографий"},
        ExitCase{"LegacyEmptyFolderText",
                 kLegacy,
                 {kLegacyAlbum, ""},
                 1,
                 "Не указана папка для фотографий"},
        ExitCase{"NoFolderArgument", kAlbumgrab, {kAlbum}, 2, "Usage: albumgrab"},
        ExitCase{"LegacyNoFolderArgument", kLegacy, {kLegacyAlbum}, 2, "Usage: albumgrab-legacy"},
        ExitCase{"UnknownOption", kAlbumgrab, {"--fast", kAlbum, "{folder}"}, 2, "fast"},
        ExitCase{"LegacyHasNoSkipOption",
                 kLegacy,
                 {"--skip-existing", kLegacyAlbum, "{folder}"},
                 2,
                 "skip-existing"},
        ExitCase{"SiteBaseNotHttp",
                 kAlbumgrab,
                 {"--site-base", "file:///etc", kAlbum, "{folder}"},
                 2,
                 "--site-base"},
        ExitCase{"AlbumWithoutHost",
                 kAlbumgrab,
                 {"users/demo/1001/", "{folder}"},
                 2,
                 "ALBUM_ADDRESS needs an http:// or https:// address with a host, such as "
                 "http://"},
        ExitCase{"LegacyAlbumOfAnotherScheme",
                 kLegacy,
                 {"ftp://127.0.0.1/album.php?id=1001", "{folder}"},
                 2,
                 "ALBUM_ADDRESS needs"},
        ExitCase{"AlbumWithoutPhotos",
                 kAlbumgrab,
                 {"{base}/users/demo/2002/", "{folder}"},
                 3,
                 "не найдено число фотографий"},
        ExitCase{
            "LegacyAlbumWithoutPhotos", kLegacy, {"{base}/album.php?id=2002", "{folder}"}, 3, ""}),
    [](const testing::TestParamInfo<ExitCase>& info) { return info.param.name; });

// --- Photos that are not stored ----------------------------------------------------------

struct PhotoFailCase {
    std::string name;
    Program program;
    QStringList siteOptions;
    QStringList options; ///< given before the album address
    int exitStatus;
    std::string out;
    /// Photos (from 1) named as not stored, in order.
    std::vector<int> failed;
    /// Photos after this one were never stored: the site or the job ended there.
    int lastStored;
    /// Part of every failure line's reason.
    std::string reason;
};

void PrintTo(const PhotoFailCase& c, std::ostream* os) {
    *os << c.name;
}

class PhotoFailures : public testing::TestWithParam<PhotoFailCase> {};

std::vector<int> Range(int from, int to) {
    std::vector<int> numbers;
    for (int n = from; n <= to; ++n)
        numbers.push_back(n);
    return numbers;
}

TEST_P(PhotoFailures, EachIsNamedAndTheRestIsStoredWhole) {
    const PhotoFailCase& c = GetParam();
    if (c.program.exe.empty())
        GTEST_SKIP() << c.program.name << " is not built";
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/photos";
    SampleSiteProcess site(c.siteOptions);
    const auto result = clitest::Run(
        c.program.exe, c.options + QStringList{Q(AlbumAddress(c.program, site.Base())), Q(folder)},
        clitest::HeadlessEnvironment(site.Base()));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, c.exitStatus) << result.err;
    EXPECT_EQ(result.out, c.out);

    const std::vector<std::string> failures = FailureLines(result.err);
    ASSERT_EQ(failures.size(), c.failed.size()) << result.err;
    for (std::size_t i = 0; i < failures.size(); ++i) {
        const int n = c.failed[i];
        const std::string& line = failures[i];
        EXPECT_TRUE(line.starts_with("Не сохранено изображение " + std::to_string(n) + " (" +
                                     PhotoFileName(n) + "): "))
            << line;
        EXPECT_TRUE(line.ends_with("; адрес: " + PhotoAddressOf(c.program, site.Base(), n)))
            << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    }

    std::map<std::string, int> expected;
    for (int n = 1; n <= c.lastStored; ++n)
        if (std::find(c.failed.begin(), c.failed.end(), n) == c.failed.end())
            expected[PhotoFileName(n)] = n - 1;
    ExpectFolderHolds(folder, expected);

    const auto lines = Lines(result.err);
    ASSERT_FALSE(lines.empty());
    if (c.exitStatus == 4) {
        const int stored = std::atoi(c.out.c_str() + std::string("Готово. Скачано ").size());
        EXPECT_EQ(lines.back(), "Сохранено " + std::to_string(stored) +
                                    ", пропущено (уже были в папке) 0, не сохранено " +
                                    std::to_string(c.failed.size()));
    }
    if (c.options.contains("-q")) {
        EXPECT_EQ(lines.size(), failures.size() + 1) << "quiet: the failures and the counts only\n"
                                                     << result.err;
    }
    if (c.failed.empty()) { // the job ended at the photo under way, with its address
        EXPECT_NE(result.err.find(PhotoAddressOf(c.program, site.Base(), c.lastStored + 1)),
                  std::string::npos)
            << result.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhotoFailures,
    testing::Values(
        PhotoFailCase{"SiteDiesMidAlbum",
                      kAlbumgrab,
                      {"--exit-at-photo", "9"},
                      {},
                      4,
                      "Готово. Скачано 8 изображений\n",
                      Range(9, 25),
                      8,
                      ""},
        // The legacy job lets a photo that gets no answer end the job.
        PhotoFailCase{
            "LegacySiteDiesMidAlbum", kLegacy, {"--exit-at-photo", "9"}, {}, 1, "", {}, 8, ""},
        PhotoFailCase{"MissingPhoto",
                      kAlbumgrab,
                      {"--missing-photo", "5"},
                      {},
                      4,
                      "Готово. Скачано 24 изображений\n",
                      {5},
                      25,
                      "404 Not Found"},
        PhotoFailCase{"LegacyMissingPhoto",
                      kLegacy,
                      {"--missing-photo", "2"},
                      {},
                      4,
                      "Готово. Скачано 24 изображений\n",
                      {2},
                      25,
                      "HTTP 404"},
        // An empty answer is no photo: nothing is stored under its name.
        PhotoFailCase{"EmptyPhotoAmongParallel",
                      kAlbumgrab,
                      {"--empty-photo", "7"},
                      {"-j", "4"},
                      4,
                      "Готово. Скачано 24 изображений\n",
                      {7},
                      25,
                      "пустой ответ"},
        PhotoFailCase{"LegacyEmptyPhoto",
                      kLegacy,
                      {"--empty-photo", "7"},
                      {},
                      4,
                      "Готово. Скачано 24 изображений\n",
                      {7},
                      25,
                      "пустой ответ"},
        PhotoFailCase{"MissingPhotoQuiet",
                      kAlbumgrab,
                      {"--missing-photo", "25"},
                      {"-q"},
                      4,
                      "Готово. Скачано 24 изображений\n",
                      {25},
                      25,
                      "404 Not Found"}),
    [](const testing::TestParamInfo<PhotoFailCase>& info) { return info.param.name; });

// --- Retries ---------------------------------------------------------------------------------

struct RetryCase {
    std::string name;
    Program program;
    QStringList siteOptions;
    QStringList options; ///< given before the album address
    int exitStatus;
    /// The photo (from 1) named as not stored, or 0 when every photo is stored.
    int failed;
    /// Part of the failure line's reason; what it must not hold.
    std::string reason;
    std::string notInReason;
    /// The run takes at least this long (the waits before the tries).
    std::chrono::milliseconds atLeast{0};
};

void PrintTo(const RetryCase& c, std::ostream* os) {
    *os << c.name;
}

class Retries : public testing::TestWithParam<RetryCase> {};

TEST_P(Retries, TransientFailuresAreTriedAgainAndOthersAreNot) {
    const RetryCase& c = GetParam();
    if (c.program.exe.empty())
        GTEST_SKIP() << c.program.name << " is not built";
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/photos";
    SampleSiteProcess site(c.siteOptions);
    const auto start = std::chrono::steady_clock::now();
    const auto result = clitest::Run(
        c.program.exe, c.options + QStringList{Q(AlbumAddress(c.program, site.Base())), Q(folder)},
        clitest::HeadlessEnvironment(site.Base()));
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, c.exitStatus) << result.err;
    EXPECT_GE(took, c.atLeast);

    const std::vector<std::string> failures = FailureLines(result.err);
    std::map<std::string, int> expected = ExpectedFiles(25);
    if (c.failed == 0) {
        EXPECT_TRUE(failures.empty()) << result.err;
        EXPECT_EQ(result.out, "Готово. Скачано 25 изображений\n");
    } else {
        ASSERT_EQ(failures.size(), 1u) << result.err;
        EXPECT_TRUE(failures[0].starts_with("Не сохранено изображение " + std::to_string(c.failed) +
                                            " (" + PhotoFileName(c.failed) + "): "))
            << failures[0];
        EXPECT_NE(failures[0].find(c.reason), std::string::npos) << failures[0];
        expected.erase(PhotoFileName(c.failed));
    }
    if (!c.notInReason.empty()) {
        for (const std::string& line : failures)
            EXPECT_EQ(line.find(c.notInReason), std::string::npos) << line;
    }
    ExpectFolderHolds(folder, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Retries,
    testing::Values(RetryCase{"ServiceUnavailableThenSuccess",
                              kAlbumgrab,
                              {"--flaky-photo", "3"},
                              {"--retries", "2"},
                              0,
                              0,
                              "",
                              "",
                              std::chrono::milliseconds(1000)},
                    RetryCase{"LegacyServiceUnavailableThenSuccess",
                              kLegacy,
                              {"--flaky-photo", "3"},
                              {"--retries", "2"},
                              0,
                              0,
                              "",
                              "",
                              std::chrono::milliseconds(1000)},
                    RetryCase{"ServiceUnavailableWithoutRetries",
                              kAlbumgrab,
                              {"--flaky-photo", "3"},
                              {},
                              4,
                              3,
                              "503",
                              "попыток"},
                    RetryCase{"LegacyServiceUnavailableWithoutRetries",
                              kLegacy,
                              {"--flaky-photo", "3"},
                              {},
                              4,
                              3,
                              "HTTP 503",
                              "попыток"},
                    // The backoff would wait 1 s; the server asks for 2.
                    RetryCase{"TooManyRequestsWaitsForRetryAfter",
                              kAlbumgrab,
                              {"--flaky-photo", "4", "--flaky-status", "429", "--retry-after", "2"},
                              {"--retries", "1"},
                              0,
                              0,
                              "",
                              "",
                              std::chrono::milliseconds(2000)},
                    RetryCase{"LegacyTooManyRequestsWaitsForRetryAfter",
                              kLegacy,
                              {"--flaky-photo", "4", "--flaky-status", "429", "--retry-after", "2"},
                              {"--retries", "1"},
                              0,
                              0,
                              "",
                              "",
                              std::chrono::milliseconds(2000)},
                    RetryCase{"NotFoundIsNotRetried",
                              kAlbumgrab,
                              {"--missing-photo", "5"},
                              {"--retries", "3"},
                              4,
                              5,
                              "404 Not Found",
                              "попыток"},
                    RetryCase{"LegacyNotFoundIsNotRetried",
                              kLegacy,
                              {"--missing-photo", "5"},
                              {"--retries", "3"},
                              4,
                              5,
                              "HTTP 404",
                              "попыток"},
                    RetryCase{"DroppedThenSuccess",
                              kAlbumgrab,
                              {"--flaky-photo", "2", "--flaky-status", "0"},
                              {"--retries", "1"},
                              0,
                              0,
                              "",
                              ""},
                    RetryCase{"DroppedWithoutRetries",
                              kAlbumgrab,
                              {"--flaky-photo", "2", "--flaky-status", "0"},
                              {},
                              4,
                              2,
                              "Socket Error",
                              "попыток"},
                    RetryCase{"LegacyDroppedThenSuccess",
                              kLegacy,
                              {"--flaky-photo", "2", "--flaky-status", "0"},
                              {"--retries", "1"},
                              0,
                              0,
                              "",
                              ""},
                    // 1 s and 2 s of waits, then the failure says how many tries were made.
                    RetryCase{"FailingEveryTryIsNamedWithItsTries",
                              kAlbumgrab,
                              {"--flaky-photo", "6", "--flaky-times", "5"},
                              {"--retries", "2"},
                              4,
                              6,
                              "(попыток: 3)",
                              "",
                              std::chrono::milliseconds(3000)},
                    RetryCase{"LegacyFailingEveryTryIsNamedWithItsTries",
                              kLegacy,
                              {"--flaky-photo", "6", "--flaky-times", "5"},
                              {"--retries", "2"},
                              4,
                              6,
                              "HTTP 503 (попыток: 3)",
                              "",
                              std::chrono::milliseconds(3000)},
                    // An album page that fails once is fetched again and the job runs through.
                    RetryCase{"PageUnavailableThenServed",
                              kAlbumgrab,
                              {"--flaky-page", "2"},
                              {"--retries", "1"},
                              0,
                              0,
                              "",
                              "",
                              std::chrono::milliseconds(1000)},
                    RetryCase{"LegacyPageUnavailableThenServed",
                              kLegacy,
                              {"--flaky-page", "2"},
                              {"--retries", "1"},
                              0,
                              0,
                              "",
                              "",
                              std::chrono::milliseconds(1000)},
                    RetryCase{"PageUnavailableThenServedAmongParallelPages",
                              kAlbumgrab,
                              {"--flaky-page", "2"},
                              {"-j", "4", "--retries", "1"},
                              0,
                              0,
                              "",
                              "",
                              std::chrono::milliseconds(1000)},
                    RetryCase{"PageCutThenServedAmongParallelPages",
                              kAlbumgrab,
                              {"--flaky-page", "3", "--flaky-status", "0"},
                              {"-j", "4", "--retries", "1"},
                              0,
                              0,
                              "",
                              ""},
                    RetryCase{"FailingEveryTryIsNamedWithItsTriesAmongParallel",
                              kAlbumgrab,
                              {"--flaky-photo", "6", "--flaky-times", "5"},
                              {"-j", "4", "--retries", "2"},
                              4,
                              6,
                              "503 Service Unavailable (попыток: 3)",
                              "",
                              std::chrono::milliseconds(3000)}),
    [](const testing::TestParamInfo<RetryCase>& info) { return info.param.name; });

// --- Ctrl-C during a wait before a retry ---------------------------------------------------

/// A private folder for the programs' page files (TMPDIR), so that one left behind is seen.
class PageFolder {
public:
    PageFolder() { EXPECT_TRUE(dir_.isValid()); }
    QProcessEnvironment With(QProcessEnvironment environment) const {
        environment.insert("TMPDIR", dir_.path());
        return environment;
    }
    std::vector<std::string> Left() const { return agtest::EntryNames(dir_.path().toStdString()); }
    /// Waits (generously) until the folder holds at least `files` page files; false when the
    /// process ended first.
    bool WaitFor(std::size_t files, const QProcess& process) const {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Left().size() < files) {
            if (process.state() != QProcess::Running || std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

private:
    QTemporaryDir dir_;
};

/// A program started on the album of `site`, into a folder of its own, with its page files in
/// a PageFolder; `options` come before the album address.
class RunningJob {
public:
    RunningJob(const Program& program, const SampleSiteProcess& site, const QStringList& options)
        : folder_(dir_.path().toStdString() + "/photos") {
        clitest::Start(process_, program.exe,
                       options + QStringList{Q(AlbumAddress(program, site.Base())), Q(folder_)},
                       pages_.With(clitest::HeadlessEnvironment(site.Base())));
    }
    QProcess& Process() { return process_; }
    const std::string& Folder() const { return folder_; }
    const PageFolder& Pages() const { return pages_; }
    /// Sends SIGINT, as Ctrl-C on a terminal does.
    void PressCtrlC() { ::kill(static_cast<pid_t>(process_.processId()), SIGINT); }

private:
    QTemporaryDir dir_;
    std::string folder_;
    PageFolder pages_;
    QProcess process_;
};

struct RetryWaitStopCase {
    std::string name;
    Program program;
    QStringList siteOptions;
    QStringList options; ///< given before the album address
    /// The press comes this long after the program has written this status and holds this
    /// many page files at once (a parallel round of pages has begun).
    std::string waitFor;
    std::size_t pageFiles;
    std::chrono::milliseconds settle;
    /// The photo (from 1) whose retry is waited for: named as not stored. 0: a page waits.
    int waiting;
    /// Photos stored when the job ends.
    int stored;
    /// What the program prints on standard output.
    std::string out;
    /// A line of standard error that tells the failure that ended the job, or empty.
    std::string message = {};
};

void PrintTo(const RetryWaitStopCase& c, std::ostream* os) {
    *os << c.name;
}

class RetryWaitStop : public testing::TestWithParam<RetryWaitStopCase> {};

// The server asks for a wait of 30 s before the next try; one Ctrl-C while the program waits
// ends the wait, and the job ends as stopped.
TEST_P(RetryWaitStop, OneCtrlCEndsTheWaitAtOnce) {
    const RetryWaitStopCase& c = GetParam();
    if (c.program.exe.empty())
        GTEST_SKIP() << c.program.name << " is not built";
    SampleSiteProcess site(c.siteOptions + QStringList{"--retry-after", "30"});
    RunningJob job(c.program, site, c.options + QStringList{"--retries", "1"});
    QProcess& process = job.Process();
    const std::string& folder = job.Folder();
    const PageFolder& pages = job.Pages();
    std::string err;
    ASSERT_TRUE(clitest::WaitForError(process, c.waitFor, err)) << err;
    ASSERT_TRUE(pages.WaitFor(c.pageFiles, process)) << err;
    std::this_thread::sleep_for(c.settle);
    ASSERT_EQ(process.state(), QProcess::Running) << "the program did not wait";
    job.PressCtrlC();
    const auto pressed = std::chrono::steady_clock::now();
    const bool ended = process.waitForFinished(20000);
    const auto took = std::chrono::steady_clock::now() - pressed;
    const auto result = clitest::Finish(process, err);
    ASSERT_TRUE(ended) << "still waiting 20 s after the press\n" << result.err;
    EXPECT_LT(took, std::chrono::seconds(10)) << "the wait was not ended at once";
    EXPECT_EQ(result.exitCode, 130) << result.err;
    EXPECT_TRUE(Contains(Lines(result.err), kStoppingNotice)) << result.err;

    const std::vector<std::string> failures = FailureLines(result.err);
    if (c.waiting > 0) {
        ASSERT_EQ(failures.size(), 1u) << result.err;
        EXPECT_TRUE(failures[0].starts_with("Не сохранено изображение " +
                                            std::to_string(c.waiting) + " (" +
                                            PhotoFileName(c.waiting) + "): "))
            << failures[0];
        EXPECT_NE(failures[0].find("503"), std::string::npos) << failures[0];
        EXPECT_EQ(failures[0].find("попыток"), std::string::npos) << "one try was made";
    } else {
        EXPECT_TRUE(failures.empty()) << result.err;
    }
    EXPECT_EQ(result.out, c.out);
    if (!c.message.empty()) {
        EXPECT_TRUE(Contains(Lines(result.err), c.message)) << result.err;
    }

    std::map<std::string, int> expected;
    for (int n = 1; static_cast<int>(expected.size()) < c.stored && n <= 25; ++n)
        if (n != c.waiting)
            expected[PhotoFileName(n)] = n - 1;
    if (c.stored == 0)
        EXPECT_TRUE(FileNames(folder).empty());
    else
        ExpectFolderHolds(folder, expected);
    EXPECT_TRUE(pages.Left().empty()) << "a page file was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RetryWaitStop,
    testing::Values(RetryWaitStopCase{"Photo",
                                      kAlbumgrab,
                                      {"--flaky-photo", "3"},
                                      {},
                                      "Скачивание: изображение 3 из 25 ...",
                                      0,
                                      std::chrono::milliseconds(700),
                                      3,
                                      2,
                                      "Отменено! Скачано 2 изображений\n"},
                    RetryWaitStopCase{"LegacyPhoto",
                                      kLegacy,
                                      {"--flaky-photo", "3"},
                                      {},
                                      "Скачивание: изображение 3 из 25 ...",
                                      0,
                                      std::chrono::milliseconds(700),
                                      3,
                                      2,
                                      "Отменено! Скачано 2 изображений\n"},
                    // The status counts photos as they end: at 24 only the waiting one is left.
                    RetryWaitStopCase{"PhotoAmongParallel",
                                      kAlbumgrab,
                                      {"--flaky-photo", "3"},
                                      {"-j", "4"},
                                      "Скачивание: изображение 24 из 25 ...",
                                      0,
                                      std::chrono::milliseconds(700),
                                      3,
                                      24,
                                      "Отменено! Скачано 24 изображений\n"},
                    // The page cannot be had without the retry: the job ends there, told why.
                    RetryWaitStopCase{"Page",
                                      kAlbumgrab,
                                      {"--flaky-page", "2"},
                                      {},
                                      "Получение информации: страница 2 из 3 ...",
                                      0,
                                      std::chrono::milliseconds(700),
                                      0,
                                      0,
                                      "",
                                      "503 Service Unavailable"},
                    // A page answered with an error is a page without photos to this program: the
                    // scan stops at the press, and no photo is fetched.
                    RetryWaitStopCase{"LegacyPage",
                                      kLegacy,
                                      {"--flaky-page", "2"},
                                      {},
                                      "Получение информации: страница 2 из 3 ...",
                                      0,
                                      std::chrono::milliseconds(700),
                                      0,
                                      0,
                                      "Отменено! Скачано 0 изображений\n"},
                    // No status comes while the pages are fetched in parallel: the press comes
                    // once the three page files of the round are there (the job's own page
                    // file is gone by then).
                    RetryWaitStopCase{"PageAmongParallelPages",
                                      kAlbumgrab,
                                      {"--flaky-page", "2"},
                                      {"-j", "4"},
                                      "Получение информации об альбоме...",
                                      3,
                                      std::chrono::milliseconds(700),
                                      0,
                                      0,
                                      "",
                                      "503 Service Unavailable"}),
    [](const testing::TestParamInfo<RetryWaitStopCase>& info) { return info.param.name; });

// --- Photos in parallel -------------------------------------------------------------------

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
    std::string reason;
};

void PrintTo(const ParallelCase& c, std::ostream* os) {
    *os << c.name;
}

class ParallelPhotos : public testing::TestWithParam<ParallelCase> {};

TEST_P(ParallelPhotos, StoreWhatOneAtATimeStoresUnderTheSameNames) {
    const ParallelCase& c = GetParam();
    if (kAlbumgrab.exe.empty())
        GTEST_SKIP() << "albumgrab is not built";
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
        clitest::Run(kAlbumgrab.exe,
                     c.options + QStringList{Q(AlbumAddress(kAlbumgrab, site.Base())), Q(folder)},
                     clitest::HeadlessEnvironment(site.Base()));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, c.exitStatus) << result.err;
    EXPECT_EQ(result.out, c.out);

    std::map<std::string, int> expected = ExpectedFiles(25);
    const std::vector<std::string> failures = FailureLines(result.err);
    if (c.failed == 0) {
        EXPECT_TRUE(failures.empty()) << result.err;
    } else {
        ASSERT_EQ(failures.size(), 1u) << result.err;
        EXPECT_TRUE(failures[0].starts_with("Не сохранено изображение " + std::to_string(c.failed) +
                                            " (" + PhotoFileName(c.failed) + "): "))
            << failures[0];
        EXPECT_NE(failures[0].find(c.reason), std::string::npos) << failures[0];
        expected.erase(PhotoFileName(c.failed));
    }
    for (const int n : c.kept) {
        EXPECT_EQ(ReadFile(folder + "/" + PhotoFileName(n)), "kept");
        expected.erase(PhotoFileName(n));
    }
    std::vector<std::string> present = FileNames(folder);
    for (const int n : c.kept)
        present.erase(std::remove(present.begin(), present.end(), PhotoFileName(n)), present.end());
    std::vector<std::string> names;
    for (const auto& [name, index] : expected)
        names.push_back(name);
    std::sort(present.begin(), present.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(present, names);
    for (const auto& [name, index] : expected)
        EXPECT_TRUE(ReadFile(folder + "/" + name) == DefaultAlbum().At(index).jpeg) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParallelPhotos,
    testing::Values(
        ParallelCase{
            "FourAtOnce", {}, {"-j", "4"}, {}, 0, "Готово. Скачано 25 изображений\n", 0, ""},
        ParallelCase{"SixteenAtOnceWithDelays",
                     {"--photo-delay-ms", "50"},
                     {"--jobs", "16"},
                     {},
                     0,
                     "Готово. Скачано 25 изображений\n",
                     0,
                     ""},
        ParallelCase{"SkipExisting",
                     {},
                     {"-j", "4", "--skip-existing"},
                     {3, 16},
                     0,
                     "Готово. Скачано 23 изображений\n",
                     0,
                     ""},
        ParallelCase{"OneFailedAmongParallel",
                     {"--missing-photo", "5"},
                     {"-j", "4"},
                     {},
                     4,
                     "Готово. Скачано 24 изображений\n",
                     5,
                     "404 Not Found"},
        ParallelCase{"RetriedAmongParallel",
                     {"--flaky-photo", "2"},
                     {"-j", "4", "--retries", "1"},
                     {},
                     0,
                     "Готово. Скачано 25 изображений\n",
                     0,
                     ""}),
    [](const testing::TestParamInfo<ParallelCase>& info) { return info.param.name; });

TEST(ParallelPhotosStop, FirstCtrlCStartsNoFurtherPhotoAndFinishesThoseUnderWay) {
    if (kAlbumgrab.exe.empty())
        GTEST_SKIP() << "albumgrab is not built";
    SampleSiteProcess site({"--photo-delay-ms", "500"});
    RunningJob job(kAlbumgrab, site, {"-j", "4"});
    const std::string& folder = job.Folder();
    std::string err;
    ASSERT_TRUE(clitest::WaitForError(job.Process(), "Скачивание: изображение 1 из 25 ...", err))
        << err;
    job.PressCtrlC();
    const auto result = clitest::Finish(job.Process(), err);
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
    std::string err;
    ASSERT_TRUE(clitest::WaitForError(job.Process(), "Скачивание: изображение 24 из 25 ...", err))
        << err;
    job.PressCtrlC();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    job.PressCtrlC();
    ASSERT_TRUE(job.Process().waitForFinished(40000))
        << "the second Ctrl-C did not end the program";
    const auto result = clitest::Finish(job.Process(), err);
    EXPECT_EQ(result.exitCode, 130) << result.err;
    EXPECT_EQ(result.out, "");
    std::map<std::string, int> expected = ExpectedFiles(25);
    expected.erase(PhotoFileName(3));
    ExpectFolderHolds(folder, expected);
}

// --- Album pages in parallel ------------------------------------------------------------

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

void PrintTo(const FailedPageCase& c, std::ostream* os) {
    *os << c.name;
}

class FailedPage : public testing::TestWithParam<FailedPageCase> {};

// A page after the first that fails ends the job as it ends one page at a time: same status,
// same message, no photo and no page file left.
TEST_P(FailedPage, EndsTheParallelJobAsTheOneAtATimeJob) {
    const FailedPageCase& c = GetParam();
    if (kAlbumgrab.exe.empty())
        GTEST_SKIP() << "albumgrab is not built";
    SampleSiteProcess site(c.siteOptions);
    std::map<std::string, clitest::RunResult> results;
    for (const QString jobs : {"1", "4"}) {
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString() + "/photos";
        const PageFolder pages;
        const auto result = clitest::Run(
            kAlbumgrab.exe, {"-j", jobs, Q(AlbumAddress(kAlbumgrab, site.Base())), Q(folder)},
            pages.With(clitest::HeadlessEnvironment(site.Base())));
        const std::string run = "-j " + jobs.toStdString();
        ASSERT_TRUE(result.finished) << run;
        EXPECT_EQ(result.exitCode, 1) << run << "\n" << result.err;
        EXPECT_EQ(result.out, "") << run;
        EXPECT_NE(result.err.find(c.reason), std::string::npos) << run << "\n" << result.err;
        EXPECT_TRUE(FileNames(folder).empty()) << run;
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
    [](const testing::TestParamInfo<FailedPageCase>& info) { return info.param.name; });

struct PageScanStopCase {
    std::string name;
    Program program;
    QStringList options; ///< given before the album address
    /// The presses come after the program has written this status.
    std::string waitFor;
    int presses;
};

void PrintTo(const PageScanStopCase& c, std::ostream* os) {
    *os << c.name;
}

class PageScanStop : public testing::TestWithParam<PageScanStopCase> {};

// Thirteen pages, each answered after a while: Ctrl-C comes while pages are under way. Once,
// the pages under way end and no photo is fetched; twice, the program stops at once. Either
// way nothing is left, page files included.
TEST_P(PageScanStop, CtrlCDuringThePagesFetchesNoPhotoAndLeavesNothing) {
    const PageScanStopCase& c = GetParam();
    if (c.program.exe.empty())
        GTEST_SKIP() << c.program.name << " is not built";
    SampleSiteProcess site({"--per-page", "2", "--answer-delay-ms", "1000"});
    RunningJob job(c.program, site, c.options);
    const std::string& folder = job.Folder();
    const PageFolder& pages = job.Pages();
    std::string err;
    ASSERT_TRUE(clitest::WaitForError(job.Process(), c.waitFor, err)) << err;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int press = 0; press < c.presses; ++press) {
        if (press > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        job.PressCtrlC();
    }
    ASSERT_TRUE(job.Process().waitForFinished(40000)) << "Ctrl-C did not end the program";
    const auto result = clitest::Finish(job.Process(), err);
    EXPECT_EQ(result.exitCode, 130) << result.err;
    if (c.presses == 1) {
        EXPECT_EQ(result.out, "Отменено! Скачано 0 изображений\n") << result.err;
        EXPECT_FALSE(Contains(Lines(result.err), "Скачивание: изображение 1 из 25 ..."))
            << result.err;
    } else {
        EXPECT_EQ(result.out, "");
        const auto lines = Lines(result.err);
        EXPECT_TRUE(!lines.empty() && lines.back() == "Прервано") << result.err;
    }
    EXPECT_TRUE(FileNames(folder).empty());
    EXPECT_TRUE(pages.Left().empty()) << "a page file was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageScanStop,
    testing::Values(
        PageScanStopCase{
            "OneAtATimeOnce", kAlbumgrab, {}, "Получение информации: страница 3 из 13 ...", 1},
        PageScanStopCase{
            "LegacyOnce", kLegacy, {}, "Получение информации: страница 3 из 13 ...", 1},
        // The first round of four pages has been read; the second is under way.
        PageScanStopCase{"ParallelOnce",
                         kAlbumgrab,
                         {"-j", "4"},
                         "Получение информации: страница 4 из 13 ...",
                         1},
        PageScanStopCase{"ParallelTwice",
                         kAlbumgrab,
                         {"-j", "4"},
                         "Получение информации: страница 4 из 13 ...",
                         2}),
    [](const testing::TestParamInfo<PageScanStopCase>& info) { return info.param.name; });

// --- The skip option ---------------------------------------------------------------------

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
    const auto environment = clitest::HeadlessEnvironment(site.Base());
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

// --- Where the site is -------------------------------------------------------------------

struct SiteBaseCase {
    std::string name;
    Program program;
    /// ALBUMGRAB_SITE_BASE names the sample site / a dead one; unset when nothing.
    std::optional<bool> environmentIsLive;
    std::optional<bool> optionIsLive; ///< --site-base names the sample site / a dead one
    int exitStatus;
    std::string out;
};

void PrintTo(const SiteBaseCase& c, std::ostream* os) {
    *os << c.name;
}

class SiteBase : public testing::TestWithParam<SiteBaseCase> {};

TEST_P(SiteBase, OptionWinsOverTheVariableWhichWinsOverTheAlbumsOwnSite) {
    const SiteBaseCase& c = GetParam();
    if (c.program.exe.empty())
        GTEST_SKIP() << c.program.name << " is not built";
    QTemporaryDir dir;
    SampleSiteProcess site;
    const std::string dead = clitest::DeadSiteBase();
    QStringList arguments;
    if (c.optionIsLive)
        arguments << "--site-base" << Q((*c.optionIsLive ? site.Base() : dead) + "/");
    // The album address always names the live site; the site base decides where the rest
    // of the requests go (albumgrab: the photos; albumgrab-legacy: everything).
    arguments << Q(AlbumAddress(c.program, site.Base())) << dir.path();
    const auto result =
        clitest::Run(c.program.exe, arguments,
                     clitest::HeadlessEnvironment(!c.environmentIsLive   ? ""
                                                  : *c.environmentIsLive ? site.Base()
                                                                         : dead));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, c.exitStatus) << result.err;
    EXPECT_EQ(result.out, c.out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SiteBase,
    testing::Values(SiteBaseCase{"AlbumsOwnSite", kAlbumgrab, std::nullopt, std::nullopt, 0,
                                 "Готово. Скачано 25 изображений\n"},
                    SiteBaseCase{"LegacyAlbumsOwnSite", kLegacy, std::nullopt, std::nullopt, 0,
                                 "Готово. Скачано 25 изображений\n"},
                    SiteBaseCase{"Variable", kAlbumgrab, true, std::nullopt, 0,
                                 "Готово. Скачано 25 изображений\n"},
                    SiteBaseCase{"OptionOverDeadVariable", kAlbumgrab, false, true, 0,
                                 "Готово. Скачано 25 изображений\n"},
                    // Every photo request then goes nowhere: each photo fails alone.
                    SiteBaseCase{"DeadOptionOverVariable", kAlbumgrab, true, false, 4,
                                 "Готово. Скачано 0 изображений\n"},
                    SiteBaseCase{"LegacyVariable", kLegacy, true, std::nullopt, 0,
                                 "Готово. Скачано 25 изображений\n"},
                    SiteBaseCase{"LegacyOptionOverDeadVariable", kLegacy, false, true, 0,
                                 "Готово. Скачано 25 изображений\n"},
                    SiteBaseCase{"LegacyDeadOptionOverVariable", kLegacy, true, false, 1, ""}),
    [](const testing::TestParamInfo<SiteBaseCase>& info) { return info.param.name; });

// --- Through a proxy ---------------------------------------------------------------------

struct ProxyCase {
    std::string name;
    Program program;
    /// Variables set for the program; "{proxy}" and "{dead}" in a value are replaced by the
    /// stand-in proxy's address and one where nothing listens.
    std::map<std::string, std::string> variables;
    /// --proxy and its value (same replacements), when given.
    std::optional<std::string> option;
    bool throughProxy;
};

void PrintTo(const ProxyCase& c, std::ostream* os) {
    *os << c.name;
}

class Proxy : public testing::TestWithParam<ProxyCase> {};

/// The header names of a request, in order.
std::vector<std::string> HeaderNames(const agtest::LoopbackServer::Request& request) {
    std::vector<std::string> names;
    for (const auto& [name, value] : request.headers)
        names.push_back(name);
    return names;
}

// The site sits behind a recording front, so that what it receives is seen; the stand-in
// proxy records what it receives and passes it on to the front.
TEST_P(Proxy, RoutesAsTheVariablesAndTheOptionSay) {
    const ProxyCase& c = GetParam();
    if (c.program.exe.empty())
        GTEST_SKIP() << c.program.name << " is not built";
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/photos";
    SampleSiteProcess site;
    const agtest::LoopbackRelay front(site.Base());
    const agtest::LoopbackRelay proxy;
    const auto fill = [&](const std::string& text) {
        return Q(text)
            .replace("{proxy}", Q(proxy.Base()))
            .replace("{dead}", Q(clitest::DeadSiteBase()));
    };
    auto environment = clitest::HeadlessEnvironment(front.Base());
    for (const auto& [name, value] : c.variables)
        environment.insert(Q(name), fill(value));
    QStringList arguments;
    if (c.option)
        arguments << "--proxy" << fill(*c.option);
    arguments << Q(AlbumAddress(c.program, front.Base())) << Q(folder);

    const auto result = clitest::Run(c.program.exe, arguments, environment);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Готово. Скачано 25 изображений\n");
    ExpectFolderHolds(folder, ExpectedFiles(25));

    const std::string version = c.program.currentLayout ? "HTTP/1.1" : "HTTP/1.0";
    const std::vector<std::string> headerNames =
        c.program.currentLayout
            ? std::vector<std::string>{"Host", "Accept", "User-Agent"}
            : std::vector<std::string>{"Host", "Accept", "Accept", "Content-type"};
    const std::string host = "127.0.0.1:" + std::to_string(front.Port());
    const auto atProxy = proxy.Requests();
    const auto atSite = front.Requests();
    // The album's pages and its 25 photos at least, all of them past the proxy or none.
    ASSERT_GE(atSite.size(), 28u);
    EXPECT_EQ(atProxy.size(), c.throughProxy ? atSite.size() : 0u);
    for (const auto& request : atProxy) {
        // Absolute form, naming the site; the header lines those of a direct request.
        EXPECT_EQ(request.method + " " + request.target.substr(0, front.Base().size() + 1) + " " +
                      request.version,
                  "GET " + front.Base() + "/ " + version)
            << request.raw;
        EXPECT_EQ(request.Header("Host"), host) << request.raw;
        std::vector<std::string> names = HeaderNames(request);
        names.erase(std::remove(names.begin(), names.end(), "Referer"), names.end());
        EXPECT_EQ(names, headerNames) << request.raw;
    }
    for (const auto& request : atSite) {
        EXPECT_EQ(request.target.substr(0, 1), "/") << request.raw;
        EXPECT_EQ(request.version, version) << request.raw;
        EXPECT_EQ(request.Header("Host"), host) << request.raw;
        std::vector<std::string> names = HeaderNames(request);
        names.erase(std::remove(names.begin(), names.end(), "Referer"), names.end());
        EXPECT_EQ(names, headerNames) << request.raw;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Proxy,
    testing::Values(
        ProxyCase{"HttpProxyVariable", kAlbumgrab, {{"http_proxy", "{proxy}"}}, {}, true},
        ProxyCase{"AllProxyVariable", kAlbumgrab, {{"ALL_PROXY", "{proxy}"}}, {}, true},
        ProxyCase{"OptionOverVariable", kAlbumgrab, {{"http_proxy", "{dead}"}}, "{proxy}", true},
        ProxyCase{
            "EmptyOptionTurnsTheVariableOff", kAlbumgrab, {{"http_proxy", "{proxy}"}}, "", false},
        ProxyCase{"NoProxyBypasses",
                  kAlbumgrab,
                  {{"http_proxy", "{proxy}"}, {"no_proxy", "localhost,127.0.0.1"}},
                  {},
                  false},
        ProxyCase{"NoProxyBypassesTheOptionToo",
                  kAlbumgrab,
                  {{"NO_PROXY", "127.0.0.1"}},
                  "{proxy}",
                  false},
        // Upper-case HTTP_PROXY may come from a request header in a CGI program: never read.
        ProxyCase{"UpperCaseHttpProxyIgnored", kAlbumgrab, {{"HTTP_PROXY", "{proxy}"}}, {}, false},
        ProxyCase{"LegacyHttpProxyVariable", kLegacy, {{"http_proxy", "{proxy}"}}, {}, true},
        ProxyCase{"LegacyAllProxyVariable", kLegacy, {{"all_proxy", "{proxy}"}}, {}, true},
        ProxyCase{"LegacyOptionOverVariable", kLegacy, {{"http_proxy", "{dead}"}}, "{proxy}", true},
        ProxyCase{"LegacyEmptyOptionTurnsTheVariableOff",
                  kLegacy,
                  {{"http_proxy", "{proxy}"}},
                  "",
                  false},
        ProxyCase{"LegacyNoProxyBypasses",
                  kLegacy,
                  {{"http_proxy", "{proxy}"}, {"no_proxy", "localhost,127.0.0.1"}},
                  {},
                  false},
        ProxyCase{"LegacyNoProxyBypassesTheOptionToo",
                  kLegacy,
                  {{"NO_PROXY", "127.0.0.0/8"}},
                  "{proxy}",
                  false},
        ProxyCase{
            "LegacyUpperCaseHttpProxyIgnored", kLegacy, {{"HTTP_PROXY", "{proxy}"}}, {}, false},
        // An empty variable counts as unset, as in curl: the next one in line decides.
        ProxyCase{"EmptyHttpProxyCountsAsUnset",
                  kAlbumgrab,
                  {{"http_proxy", ""}, {"all_proxy", "{proxy}"}},
                  {},
                  true},
        ProxyCase{"LegacyEmptyHttpProxyCountsAsUnset",
                  kLegacy,
                  {{"http_proxy", ""}, {"all_proxy", "{proxy}"}},
                  {},
                  true},
        ProxyCase{"EmptyNoProxyCountsAsUnset",
                  kAlbumgrab,
                  {{"http_proxy", "{dead}"}, {"no_proxy", ""}, {"NO_PROXY", "127.0.0.1"}},
                  {},
                  false},
        ProxyCase{"LegacyEmptyNoProxyCountsAsUnset",
                  kLegacy,
                  {{"http_proxy", "{dead}"}, {"no_proxy", ""}, {"NO_PROXY", "127.0.0.1"}},
                  {},
                  false}),
    [](const testing::TestParamInfo<ProxyCase>& info) { return info.param.name; });

// --- A proxy that fails, and passwords --------------------------------------------------

struct ProxyFailureCase {
    std::string name;
    Program program;
    /// Variables set for the program and the options given before the album address;
    /// "{dead}" stands for the port of an address where nothing listens, "{auth}" for the port
    /// of a proxy that answers every request 407.
    std::map<std::string, std::string> variables;
    QStringList options;
    /// Parts of standard error (same replacements).
    std::vector<std::string> shown;
};

void PrintTo(const ProxyFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class ProxyFailure : public testing::TestWithParam<ProxyFailureCase> {};

TEST_P(ProxyFailure, SaysProxyNamesItAndShowsNoPassword) {
    const ProxyFailureCase& c = GetParam();
    if (c.program.exe.empty())
        GTEST_SKIP() << c.program.name << " is not built";
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/photos";
    SampleSiteProcess site;
    agtest::LoopbackServer authenticating;
    authenticating.SetFallback([](const agtest::LoopbackServer::Request&) {
        auto reply = agtest::LoopbackServer::Reply::Status(
            407, "Proxy Authentication Required",
            "<html><div class=\"photoname\">5 фото</div></html>");
        reply.headers.emplace_back("Proxy-Authenticate", "Basic realm=\"proxy\"");
        return reply;
    });
    const std::string dead = std::to_string(agtest::ClosedPort());
    const auto fill = [&](const std::string& text) {
        return Q(text)
            .replace("{dead}", Q(dead))
            .replace("{auth}", QString::number(authenticating.Port()));
    };
    auto environment = clitest::HeadlessEnvironment(site.Base());
    for (const auto& [name, value] : c.variables)
        environment.insert(Q(name), fill(value));
    QStringList arguments;
    for (const QString& option : c.options)
        arguments << fill(option.toStdString());
    arguments << Q(AlbumAddress(c.program, site.Base())) << Q(folder);

    const auto result = clitest::Run(c.program.exe, arguments, environment);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.out, "");
    for (const std::string& part : c.shown)
        EXPECT_NE(result.err.find(fill(part).toStdString()), std::string::npos)
            << fill(part).toStdString() << "\n"
            << result.err;
    EXPECT_EQ(result.err.find("secret"), std::string::npos) << result.err;
    EXPECT_TRUE(FileNames(folder).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyFailure,
    testing::Values(ProxyFailureCase{"ProxyOfAnotherScheme",
                                     kAlbumgrab,
                                     {},
                                     {"--proxy", "ftp://user:secret@127.0.0.1:1"},
                                     {"proxy ftp://user:***@127.0.0.1:1"}},
                    ProxyFailureCase{"LegacyProxyOfAnotherScheme",
                                     kLegacy,
                                     {},
                                     {"--proxy", "ftp://user:secret@127.0.0.1:1"},
                                     {"proxy ftp://user:***@127.0.0.1:1"}},
                    ProxyFailureCase{"ProxyVariableThatIsNoAddress",
                                     kAlbumgrab,
                                     {{"http_proxy", "http://user:secret@[zz"}},
                                     {},
                                     {"proxy http://user:***@[zz"}},
                    ProxyFailureCase{"LegacyProxyVariableThatIsNoAddress",
                                     kLegacy,
                                     {{"http_proxy", "http://user:secret@[zz"}},
                                     {},
                                     {"proxy http://user:***@[zz"}},
                    ProxyFailureCase{"ProxyRefusesTheConnection",
                                     kAlbumgrab,
                                     {},
                                     {"--proxy", "http://user:secret@127.0.0.1:{dead}"},
                                     {"proxy http://user:***@127.0.0.1:{dead}"}},
                    ProxyFailureCase{"LegacyProxyRefusesTheConnection",
                                     kLegacy,
                                     {},
                                     {"--proxy", "http://user:secret@127.0.0.1:{dead}"},
                                     {"proxy http://user:***@127.0.0.1:{dead}"}},
                    ProxyFailureCase{"ProxyAsksForAuthentication",
                                     kAlbumgrab,
                                     {{"all_proxy", "http://user:secret@127.0.0.1:{auth}"}},
                                     {},
                                     {"proxy http://user:***@127.0.0.1:{auth}",
                                      "407 Proxy Authentication Required"}},
                    // The proxy's answer is no album page, whatever it holds.
                    ProxyFailureCase{"LegacyProxyAsksForAuthentication",
                                     kLegacy,
                                     {{"all_proxy", "http://user:secret@127.0.0.1:{auth}"}},
                                     {},
                                     {"proxy http://user:***@127.0.0.1:{auth}",
                                      "407 Proxy Authentication Required"}}),
    [](const testing::TestParamInfo<ProxyFailureCase>& info) { return info.param.name; });

// --- On a terminal -----------------------------------------------------------------------

TEST(Terminal, StatusIsOneLineUpdatedInPlace) {
    if (kAlbumgrab.exe.empty())
        GTEST_SKIP() << "albumgrab is not built";
    // Standard error goes to a pseudo-terminal; what the program draws there is read back
    // from its other side while it runs.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const QString terminal = QString::fromLocal8Bit(ptsname(master));
    std::string drawn;
    std::thread reader([master, &drawn] {
        char buffer[4096];
        ssize_t n;
        while ((n = read(master, buffer, sizeof buffer)) > 0)
            drawn.append(buffer, static_cast<std::size_t>(n));
    });

    QTemporaryDir dir;
    SampleSiteProcess site;
    QProcess process;
    process.setStandardErrorFile(terminal);
    auto environment = clitest::HeadlessEnvironment(site.Base());
    environment.insert("TERM", "xterm");
    clitest::Start(process, kAlbumgrab.exe, {Q(sample::AlbumAddress(site.Base())), dir.path()},
                   environment);
    const auto result = clitest::Finish(process);
    // Once the program has closed its side, reading ours fails and the reader ends.
    reader.join();
    close(master);

    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "Готово. Скачано 25 изображений\n");
    EXPECT_EQ(drawn.find('\n'), std::string::npos) << "no status got a line of its own";
    EXPECT_NE(drawn.find("\r[####################] 25/25 Скачивание: изображение 25 из 25"),
              std::string::npos)
        << drawn;
    EXPECT_TRUE(drawn.ends_with("\r\033[K")) << "the line is erased before the final status";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
