// The fault table, run end to end against a loopback server for both programs. Each job runs
// in this process with short time limits. For every fault and program:
// - the job ends, or goes on, as the program says: its result and final status, or the
//   message of the failure that ended it; the Download button is idle again;
// - every photo stored holds exactly the bytes served, and no other file appears in the
//   destination: no partial file, no staging file;
// - a file that was in the destination before is unchanged unless a complete photo of that
//   name replaced it;
// - nothing outside the destination is written or left behind: not beside it, not above it,
//   not in the temporary folder (the job's page file is gone); and while the job runs no file
//   beside or above the destination is even opened (a watch on those folders).

#include "common/core/JobTexts.h"
#include "common/core/PhotoFile.h"
#include "tests/faults/AlbumSites.h"
#include "tests/faults/FaultTable.h"
#include "tests/faults/FolderWatch.h"
#include "tests/faults/JobRunner.h"
#include "tests/faults/Sandbox.h"
#include "tests/support/CaseName.h"
#include "tests/support/FakeWindow.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace faults {
namespace {

using namespace std::chrono_literals;

/// The destination's entries that the outcome allows: the files that were there, and the
/// stored photos with the bytes served (a stored photo replaces an old file of its name).
std::map<std::string, std::string> ExpectedDestination(const Scene& scene, const Outcome& outcome) {
    std::map<std::string, std::string> expected = scene.existing;
    for (const int k : outcome.stored)
        expected[scene.photos[static_cast<std::size_t>(k)].fileName] =
            scene.photos[static_cast<std::size_t>(k)].body;
    return expected;
}

/// Names of the entries that differ between the two listings, for a readable failure.
std::string Differences(const std::map<std::string, std::string>& actual,
                        const std::map<std::string, std::string>& expected) {
    std::string text;
    for (const auto& [name, content] : actual) {
        const auto other = expected.find(name);
        if (other == expected.end())
            text += "  unexpected: " + name + " (" + std::to_string(content.size()) + " bytes)\n";
        else if (other->second != content)
            text += "  changed: " + name + " (" + std::to_string(content.size()) + " bytes, " +
                    std::to_string(other->second.size()) + " expected)\n";
    }
    for (const auto& [name, content] : expected)
        if (!actual.count(name))
            text += "  missing: " + name + "\n";
    return text;
}

bool IsFinalStatus(const std::string& status) {
    return status.rfind("Готово", 0) == 0 || status.rfind("Отменено", 0) == 0;
}

class JobFaults : public ::testing::TestWithParam<std::tuple<Program, FaultCase>> {};

TEST_P(JobFaults, EndAsTheProgramSaysAndLoseNothing) {
    const auto& [program, fault] = GetParam();
    const Outcome& expected = fault.For(program);

    Sandbox sandbox;
    ASSERT_TRUE(sandbox.IsValid());
    Scene scene = DefaultScene();
    fault.inject(scene, SceneContext{program, sandbox.SecretFile()});
    agtest::LoopbackServer server;
    ServeScene(server, program, scene);
    sandbox.Prepare(scene);
    ASSERT_TRUE(sandbox.IsValid());
    const auto outsideBefore = sandbox.OutsideDestination();

    // A password goes with the address as a user would type it: "http://user:pw@host:port".
    std::string base = server.Base();
    if (!scene.password.empty())
        base.insert(base.find("//") + 2, "user:" + scene.password + "@");

    agtest::FakeWindow window;
    window.album = AlbumAddress(program, base);
    window.folder = sandbox.Destination();
    if (scene.cancelAtPhoto > 0 || scene.cancelAtPage > 0) {
        const std::string stopAt =
            scene.cancelAtPhoto > 0
                ? ag::texts::PhotoStatus(scene.cancelAtPhoto, static_cast<int>(scene.photos.size()))
                : std::string();
        // The page's status up to its count: "Получение информации: страница <n> из ".
        std::string stopAtPage;
        if (scene.cancelAtPage > 0) {
            stopAtPage = ag::texts::PageStatus(scene.cancelAtPage, 0);
            stopAtPage.erase(stopAtPage.rfind(" 0 ...") + 1);
        }
        window.OnPump = [stopAt, stopAtPage](int, agtest::FakeWindow& w) {
            if ((!stopAt.empty() && w.status == stopAt) ||
                (!stopAtPage.empty() && w.status.starts_with(stopAtPage)))
                w.Click();
        };
    }

    FolderWatch watch(sandbox.Surroundings());
    ASSERT_TRUE(watch.IsValid());
    const JobRun run = RunJob(program, window, base, 10s, kStallLimit, kLowSpeedWindow,
                              scene.photoLimit.value_or(ag::kMaxPhotoBytes));
    const std::vector<std::string> touched = watch.Events();

    EXPECT_EQ(window.caption, ag::texts::kDownload);
    EXPECT_EQ(window.handler, agtest::FakeWindow::ButtonHandler::Download);
    if (expected.end == Outcome::End::Fails) {
        EXPECT_FALSE(run.result) << "the job ran through";
        EXPECT_NE(run.failure.find(expected.message), std::string::npos)
            << "failure: " << run.failure;
        EXPECT_FALSE(IsFinalStatus(window.status)) << window.status;
    } else if (expected.end == Outcome::End::Empty) {
        ASSERT_TRUE(run.result) << "the job failed: " << run.failure;
        EXPECT_TRUE(run.result->end == ag::JobResult::End::NoPhotoCount ||
                    run.result->end == ag::JobResult::End::NoPhotoLinks);
        EXPECT_NE(run.result->message.find(expected.message), std::string::npos)
            << "message: " << run.result->message;
        EXPECT_EQ(run.result->downloaded, 0);
        EXPECT_FALSE(IsFinalStatus(window.status)) << window.status;
    } else {
        ASSERT_TRUE(run.result) << "the job failed: " << run.failure;
        const bool cancelled = expected.end == Outcome::End::Cancelled;
        EXPECT_EQ(run.result->end,
                  cancelled ? ag::JobResult::End::Cancelled : ag::JobResult::End::Done);
        EXPECT_EQ(run.result->downloaded, expected.downloaded);
        EXPECT_EQ(window.status, ag::texts::FinalStatus(cancelled, expected.downloaded));
    }
    if (!scene.password.empty()) {
        EXPECT_EQ(run.failure.find(scene.password), std::string::npos) << run.failure;
        for (const auto& failed : window.failed)
            EXPECT_EQ(failed.reason.find(scene.password), std::string::npos) << failed.reason;
    }
    if (!expected.failedReason.empty()) {
        EXPECT_FALSE(window.failed.empty()) << "no photo told as not stored";
        for (const auto& failed : window.failed)
            EXPECT_NE(failed.reason.find(expected.failedReason), std::string::npos)
                << "photo " << failed.number << ": " << failed.reason;
    }
    if (!expected.failedLastAddress.empty()) {
        EXPECT_FALSE(window.failed.empty()) << "no photo told as not stored";
        for (const auto& failed : window.failed)
            EXPECT_TRUE(failed.lastAddress.ends_with(expected.failedLastAddress))
                << "photo " << failed.number << " ended at " << failed.lastAddress;
    }

    EXPECT_TRUE(touched.empty()) << "the job touched a file outside the destination: "
                                 << ::testing::PrintToString(touched);
    const auto outsideAfter = sandbox.OutsideDestination();
    EXPECT_TRUE(outsideAfter == outsideBefore) << "outside the destination:\n"
                                               << Differences(outsideAfter, outsideBefore);
    if (!scene.destinationFileContent) {
        const auto destination = sandbox.DestinationEntries();
        const auto allowed = ExpectedDestination(scene, expected);
        EXPECT_TRUE(destination == allowed) << "in the destination:\n"
                                            << Differences(destination, allowed);
    }
}

INSTANTIATE_TEST_SUITE_P(FaultTable, JobFaults,
                         ::testing::Combine(::testing::Values(Program::Albumgrab, Program::Legacy),
                                            ::testing::ValuesIn(FaultTable())),
                         agtest::CaseName<JobFaults::ParamType>);

} // namespace
} // namespace faults
