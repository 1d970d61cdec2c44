// --write-info-json in both programs, end to end against the sample site: the file each run
// leaves in its folder, parsed back, after a run that went through, one with a photo or a page
// that failed, a rerun that skipped every photo, Ctrl-C, and a listing, which writes none.

#include "tests/cli/EndToEnd.h"
#include "tests/support/CaseName.h"
#include "tests/support/FolderListing.h"
#include "tests/support/TestFiles.h"
#include "tools/sample-site/SiteAddresses.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace clitest {
namespace {

using nlohmann::json;

std::string Sha256Of(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

/// Photos 1..`count` of the default album in `state`.
std::vector<std::string> States(int count, const std::string& state) {
    return std::vector<std::string>(static_cast<std::size_t>(count), state);
}

/// The info.json in `folder`, parsed; fails the test when there is none or it is no JSON.
json InfoJsonIn(const std::string& folder) {
    const std::string path = folder + "/info.json";
    EXPECT_TRUE(std::filesystem::exists(path)) << "no info.json in " << folder;
    const json file = json::parse(agtest::ReadFile(path), nullptr, false);
    EXPECT_FALSE(file.is_discarded()) << agtest::ReadFile(path);
    return file;
}

/// `folder` holds no staged info.json.
void ExpectNothingStaged(const std::string& folder) {
    for (const std::string& name : agtest::FileNames(folder))
        EXPECT_FALSE(name.starts_with(".info.json")) << name << " was left";
}

/// The run's fields of `file` (from program to exit status) and each of its photos, against
/// the default album: `states` photo by photo in album order, a photo not stored with a reason
/// that holds `reason`.
void ExpectRunAndPhotos(const json& file, const Program& program, const std::string& base,
                        int exitStatus, int pagesRead, const std::vector<std::string>& states,
                        const std::string& reason = {}) {
    EXPECT_EQ(file.at("program"), program.name);
    const RunResult version = clitest::Run(program.exe, {"--version"}, HeadlessEnvironment(""));
    EXPECT_NE(version.out.find(file.at("version").get<std::string>()), std::string::npos)
        << version.out;
    EXPECT_EQ(file.at("album"), AlbumAddress(program, base));
    EXPECT_EQ(file.at("site_base"), base);
    EXPECT_EQ(file.at("declared"), DefaultAlbum().PhotoCount());
    EXPECT_EQ(file.at("pages_read"), pagesRead);
    EXPECT_EQ(file.at("exit_status"), exitStatus);
    const std::regex utc("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ");
    const std::string start = file.at("start_time");
    const std::string end = file.at("end_time");
    EXPECT_TRUE(std::regex_match(start, utc)) << start;
    EXPECT_TRUE(std::regex_match(end, utc)) << end;
    EXPECT_LE(start, end);

    const json& photos = file.at("photos");
    ASSERT_EQ(photos.size(), states.size()) << photos.dump(1);
    for (std::size_t i = 0; i < states.size(); ++i) {
        const json& photo = photos[i];
        const sample::Photo& original = DefaultAlbum().At(static_cast<int>(i));
        const int number = static_cast<int>(i) + 1;
        SCOPED_TRACE(photo.dump());
        EXPECT_EQ(photo.at("number"), number);
        EXPECT_EQ(photo.at("title"), original.title);
        EXPECT_FALSE(photo.contains("title_bytes"));
        EXPECT_EQ(photo.at("file_name"), PhotoFileName(number));
        EXPECT_EQ(photo.at("address"), PhotoAddressOf(program, base, number));
        EXPECT_EQ(photo.at("page_address"), program.currentLayout
                                                ? json(sample::PhotoPageAddress(base, original))
                                                : json(nullptr));
        EXPECT_EQ(photo.at("state"), states[i]);
        if (states[i] == "stored") {
            EXPECT_EQ(photo.at("bytes"), original.jpeg.size());
            EXPECT_EQ(photo.at("sha256"), Sha256Of(original.jpeg));
        } else if (states[i] == "skipped") {
            EXPECT_EQ(photo.at("bytes"), original.jpeg.size());
            EXPECT_FALSE(photo.contains("sha256"));
        } else if (states[i] == "not_stored") {
            EXPECT_NE(photo.at("reason").get<std::string>().find(reason), std::string::npos);
            EXPECT_FALSE(photo.contains("bytes"));
        }
    }
}

// --- Runs to their end, one row a run, both programs' outcomes in their columns

struct InfoEnd {
    int exitStatus;
    int pagesRead;
    std::vector<std::string> states;
    std::string reason = {};
};

struct InfoRow {
    std::string name;
    QStringList siteOptions;
    QStringList options; ///< given before the album address, after --write-info-json
    /// Options of a run made before into the same folder, or none.
    std::optional<QStringList> runBefore;
    std::optional<InfoEnd> albumgrab = {};
    std::optional<InfoEnd> legacy = {};
};

std::vector<std::string> StoredButPhoto5() {
    std::vector<std::string> states = States(25, "stored");
    states[4] = "not_stored";
    return states;
}

class InfoJsonRuns : public ProgramTable<InfoRow> {};

TEST_P(InfoJsonRuns, LeaveTheirFileWithEveryPhotoInAlbumOrder) {
    const InfoRow& c = Case();
    const InfoEnd& end = Expected();
    const std::string folder = PhotoFolder();
    SampleSiteProcess site(c.siteOptions);
    const QStringList album{Q(AlbumAddress(TheProgram(), site.Base())), Q(folder)};
    if (c.runBefore) {
        ASSERT_EQ(
            clitest::Run(TheProgram().exe, *c.runBefore + album, HeadlessEnvironment(site.Base()))
                .exitCode,
            0);
    }
    const RunResult result =
        clitest::Run(TheProgram().exe, QStringList{"--write-info-json"} + c.options + album,
                     HeadlessEnvironment(site.Base()));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, end.exitStatus) << result.err;
    ExpectRunAndPhotos(InfoJsonIn(folder), TheProgram(), site.Base(), result.exitCode,
                       end.pagesRead, end.states, end.reason);
    ExpectNothingStaged(folder);
}

const InfoEnd kAllStored{0, 3, States(25, "stored")};
const InfoEnd kPhoto5Missing{4, 3, StoredButPhoto5(), "404 Not Found"};
// Pages are all read before the first photo at width 1: page 2's failure leaves none found.
const InfoEnd kPage2Failed{1, 1, {}};
const InfoEnd kAllSkipped{0, 3, States(25, "skipped")};

INSTANTIATE_TEST_SUITE_P(
    Cases, InfoJsonRuns,
    testing::ValuesIn(ForEachProgram<InfoRow>({
        {"AllStored", {}, {}, std::nullopt, kAllStored, kAllStored},
        {"AllStoredFourAtOnce", {}, {"-j", "4"}, std::nullopt, kAllStored, kAllStored},
        {"PhotoFails", {"--missing-photo", "5"}, {}, std::nullopt, kPhoto5Missing, kPhoto5Missing},
        {"PhotoFailsFourAtOnce",
         {"--missing-photo", "5"},
         {"-j", "4"},
         std::nullopt,
         kPhoto5Missing,
         kPhoto5Missing},
        {"PageFails",
         {"--flaky-page", "2", "--flaky-times", "99", "--flaky-status", "0"},
         {},
         std::nullopt,
         kPage2Failed,
         kPage2Failed},
        {"RerunSkipsEveryPhotoAndReplacesTheFile",
         {},
         {"--skip-existing"},
         QStringList{"--write-info-json"},
         kAllSkipped,
         kAllSkipped},
    })),
    agtest::CaseName<InfoJsonRuns::ParamType>);

// --- Ends that come from outside: Ctrl-C, and a listing

class InfoJsonStops : public testing::TestWithParam<Program> {
protected:
    void SetUp() override {
        if (GetParam().exe.empty())
            GTEST_SKIP() << GetParam().name << " is not built";
    }
};

TEST_P(InfoJsonStops, FirstCtrlCWritesThePhotosHandedOut) {
    SampleSiteProcess site({"--photo-delay-ms", "300"});
    RunningJob job(GetParam(), site, {"--write-info-json"});
    ASSERT_TRUE(WaitForError(job.Child(), "Скачивание: изображение 3 из 25 ..."))
        << job.Child().Error();
    job.PressCtrlC();
    const RunResult result = Finish(job.Child());
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 130) << result.err;
    const std::string prefix = "Отменено! Скачано ";
    ASSERT_TRUE(result.out.starts_with(prefix)) << result.out;
    const int stored = std::atoi(result.out.c_str() + prefix.size());
    EXPECT_LT(stored, 25);
    // The photo under way when Ctrl-C came is the last handed out, and it was stored.
    ExpectRunAndPhotos(InfoJsonIn(job.Folder()), GetParam(), site.Base(), 130, 3,
                       States(stored, "stored"));
    ExpectNothingStaged(job.Folder());
}

TEST_P(InfoJsonStops, SecondCtrlCWritesNoneAndLeavesNoTemporaryFile) {
    SampleSiteProcess site({"--stall-photo", "3"});
    RunningJob job(GetParam(), site, {"--write-info-json"});
    ASSERT_TRUE(WaitForError(job.Child(), "Скачивание: изображение 3 из 25 ..."))
        << job.Child().Error();
    job.PressCtrlC();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    job.PressCtrlC();
    const RunResult result = Finish(job.Child(), std::chrono::seconds(40));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 130) << result.err;
    EXPECT_FALSE(std::filesystem::exists(job.Folder() + "/info.json"));
    ExpectNothingStaged(job.Folder());
}

TEST_P(InfoJsonStops, ListingWritesNone) {
    SampleSiteProcess site;
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/photos";
    const RunResult result = clitest::Run(
        GetParam().exe,
        {"--write-info-json", "-g", Q(AlbumAddress(GetParam(), site.Base())), Q(folder)},
        HeadlessEnvironment(site.Base()));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Lines(result.out).size(), 25u);
    EXPECT_FALSE(std::filesystem::exists(folder));
}

// A folder stands where the file goes: the photos are stored, the file is not, and the run
// that would have ended with 0 says so and ends with 1.
TEST_P(InfoJsonStops, FileThatCannotBeWrittenIsNamedAndFailsTheRun) {
    SampleSiteProcess site;
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/photos";
    std::filesystem::create_directories(folder + "/info.json");
    const RunResult result = clitest::Run(
        GetParam().exe, {"--write-info-json", Q(AlbumAddress(GetParam(), site.Base())), Q(folder)},
        HeadlessEnvironment(site.Base()));
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find(folder + "/info.json"), std::string::npos) << result.err;
    ExpectFolderHolds(folder, ExpectedFiles(25));
    ExpectNothingStaged(folder);
}

INSTANTIATE_TEST_SUITE_P(Programs, InfoJsonStops, testing::Values(kAlbumgrab, kLegacy),
                         agtest::CaseName<InfoJsonStops::ParamType>);

} // namespace
} // namespace clitest
