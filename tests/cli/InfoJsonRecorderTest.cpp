/*
 * Feeds a recorder the notices of an album run by hand, with no site or program behind them, and
 * checks the info.json that results. Each test gets its own temporary folder, which the recorder
 * reaches through a callable. Notices go in first, `Finish` comes last with the exit status, and
 * the file is then parsed back from the folder. Two tests take the folder away or bring it in
 * late, to pin down which failures `Finish` throws and which it passes over.
 */
#include "common/cli/InfoJsonRecorder.h"

#include "common/core/Exceptions.h"
#include "tests/support/FolderListing.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using ag::cli::InfoJsonRecorder;
using nlohmann::json;

// The recorder hears a run's notices as the album run tells them and writes what they say.

class InfoJsonRecorderTest : public testing::Test {
protected:
    void SetUp() override {
        // `mkdtemp` writes the unique name over the X's in place, so this has to be a writable
        // array and not a pointer to a literal.
        char name[] = "/tmp/info-recorder-XXXXXX";
        folder_ = std::string(mkdtemp(name)) + "/";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // The callable holds `this` and reads `folder_` when it is called, so the recorder must not
    // outlive the fixture.
    InfoJsonRecorder Recorder() {
        return InfoJsonRecorder([this] { return folder_; },
                                {"albumgrab-legacy", "0.2", "http://h/album.php?id=1", "http://h",
                                 std::chrono::system_clock::now()});
    }
    static ag::PhotoFacts Facts(int number, const std::string& fileName) {
        return {number, "t", fileName, "http://h/" + fileName, ""};
    }
    json ReadBack() const { return json::parse(agtest::ReadFile(folder_ + "info.json")); }

    // Ends with a slash, so a path is made by appending a bare file name.
    std::string folder_;
};

TEST_F(InfoJsonRecorderTest, RecordsPagesDeclaredCountAndEachPhotosEnd) {
    InfoJsonRecorder recorder = Recorder();
    ASSERT_TRUE(agtest::WriteFile(folder_ + "a.jpg", "abc"));
    ASSERT_TRUE(agtest::WriteFile(folder_ + "b.jpg", "12345"));
    recorder.PhotosDeclared(4);
    // Two steps end in this phase and one in the next, yet `pages_read` must be 2, not 3.
    recorder.PhaseStarted(2);
    recorder.StepDone();
    recorder.PhotoFound(Facts(1, "a.jpg"));
    recorder.PhotoFound(Facts(2, "b.jpg"));
    recorder.PhotoFound(Facts(3, "c.jpg"));
    recorder.PhotoFound(Facts(4, "d.jpg"));
    recorder.StepDone();
    recorder.PhaseStarted(4);
    // Steps of the photos' phase are no pages.
    recorder.StepDone();
    recorder.PhotoStored(1);
    recorder.PhotoSkipped(2, "b.jpg");
    recorder.PhotoFailed(3, "c.jpg", "Cannot reach http://u:pw@h/c.jpg", "", "");
    recorder.PhotoKnown(4, "d.jpg");
    recorder.Finish(4, {}, std::chrono::system_clock::now());

    const json file = ReadBack();
    EXPECT_EQ(file.at("declared"), 4);
    EXPECT_EQ(file.at("pages_read"), 2);
    EXPECT_EQ(file.at("exit_status"), 4);
    const json& photos = file.at("photos");
    ASSERT_EQ(photos.size(), 4u);
    EXPECT_EQ(photos[0].at("bytes"), 3);
    EXPECT_EQ(photos[0].at("sha256"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(photos[1].at("state"), "skipped");
    // A skipped photo's size is that of the file already in the folder: "12345" gives 5.
    EXPECT_EQ(photos[1].at("bytes"), 5);
    // The password in the address, "pw", must reach the file only as "***".
    EXPECT_EQ(photos[2].at("reason"), "Cannot reach http://u:***@h/c.jpg");
    EXPECT_EQ(photos[3].at("state"), "known");
}

TEST_F(InfoJsonRecorderTest, RunThatEndsBeforeAnyPhotoStillGetsItsFile) {
    InfoJsonRecorder recorder = Recorder();
    recorder.Finish(1, "Страница альбома http://u:pw@h/: 404", std::chrono::system_clock::now());
    const json file = ReadBack();
    EXPECT_EQ(file.at("exit_status"), 1);
    EXPECT_EQ(file.at("photos"), json::array());
}

TEST_F(InfoJsonRecorderTest, NoFolderNoFile) {
    InfoJsonRecorder recorder = Recorder();
    // No photo was announced before this, so `Finish` has no earlier failure to throw, and it must
    // not make the folder again.
    std::filesystem::remove_all(folder_);
    EXPECT_NO_THROW(recorder.Finish(1, "folder", std::chrono::system_clock::now()));
    EXPECT_FALSE(std::filesystem::exists(folder_));
}

TEST_F(InfoJsonRecorderTest, FailureToWriteStaysFromTheRunAndComesAtFinish) {
    const std::string later = folder_ + "later/";
    InfoJsonRecorder recorder([&] { return later; }, {});
    // The folder is not there yet: the file cannot be staged, and the run hears nothing of it.
    EXPECT_NO_THROW(recorder.PhotoFound(Facts(1, "a.jpg")));
    EXPECT_NO_THROW(recorder.PhotoKnown(1, "a.jpg"));
    // The folder exists by the time of `Finish`, which must still throw: the earlier failure is
    // kept, not cleared by a late success.
    std::filesystem::create_directory(later);
    EXPECT_THROW(recorder.Finish(0, {}, std::chrono::system_clock::now()), ag::EFCreateError);
    EXPECT_TRUE(agtest::FileNames(later).empty());
}

} // namespace
