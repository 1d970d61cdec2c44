// The real executables stopped by a signal in the middle of a request, and held to a file-size
// limit: they end with the status a shell expects and leave nothing staged behind, neither a
// staged photo in the destination folder nor the page file in the temporary folder (TMPDIR
// points into the sandbox).

#include "tests/faults/AlbumSites.h"
#include "tests/faults/ChildProcess.h"
#include "tests/faults/FaultScene.h"
#include "tests/faults/JobProcess.h"
#include "tests/faults/Sandbox.h"
#include "tests/support/CaseName.h"
#include "tests/support/FolderListing.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace faults {
namespace {

using namespace std::chrono_literals;
using Reply = agtest::LoopbackServer::Reply;
using agtest::FileNames;

/// Long enough that only the signal can end the request in the time the test waits.
constexpr std::chrono::milliseconds kHeld{60000};
constexpr std::chrono::milliseconds kWait{20000};

/// A staged photo: ".<name>.jpg.", six characters and ".part".
bool IsStaged(const std::string& name) {
    const auto at = name.rfind(".jpg.");
    return name.front() == '.' && at != std::string::npos && name.size() == at + 5 + 6 + 5 &&
           name.ends_with(".part");
}

bool AnyStaged(const std::string& folder) {
    for (const std::string& name : FileNames(folder))
        if (IsStaged(name))
            return true;
    return false;
}

/// Where the job is held when the signal comes.
enum class HeldAt { AlbumPage, Photo };

struct SignalCase {
    std::string name;
    Program program;
    HeldAt heldAt;
    /// Sent one after the other.
    std::vector<int> sent;
    int exitStatus;
};

using agtest::PrintTo;

class StopSignals : public testing::TestWithParam<SignalCase> {};

TEST_P(StopSignals, EndWithTheSignalsStatusAndLeaveNothingStaged) {
    const SignalCase& c = GetParam();
    if (ExecutableOf(c.program).empty())
        GTEST_SKIP() << NameOf(c.program) << " is not built";
    Sandbox sandbox;
    ASSERT_TRUE(sandbox.IsValid());
    Scene scene = DefaultScene();
    Reply held =
        Reply::Ok(c.heldAt == HeldAt::Photo ? scene.photos[2].body : std::string(500, 'x'));
    held.stall = kHeld;
    if (c.heldAt == HeldAt::Photo)
        scene.photoReplies[2] = held;
    else
        scene.firstPageReply = held;
    sandbox.Prepare(scene);
    agtest::LoopbackServer server;
    ServeScene(server, c.program, scene);

    const std::string temporary = std::string(std::getenv("TMPDIR"));
    RunningChild job = StartJob(c.program, server.Base(), sandbox.Destination());
    ASSERT_TRUE(job.Started());
    // What the signal must clean up is there while the request is held.
    const bool staged = c.heldAt == HeldAt::Photo
                            ? job.WaitUntil([&] { return AnyStaged(sandbox.Destination()); }, kWait)
                            : job.WaitUntil([&] { return !FileNames(temporary).empty(); }, kWait);
    ASSERT_TRUE(staged) << "the job never reached the held request";
    std::this_thread::sleep_for(200ms);

    for (const int signal : c.sent) {
        job.Signal(signal);
        // Apart, as a user presses: the same signal sent twice at once may arrive once.
        std::this_thread::sleep_for(100ms);
    }
    const ChildRun run = job.Wait(kWait);
    ASSERT_FALSE(run.killedOverTime) << "the signal did not end the program";
    const std::string& err = run.error;
    EXPECT_EQ(run.signal, 0) << err;
    EXPECT_EQ(run.exitCode, c.exitStatus) << err;
    EXPECT_FALSE(AnyStaged(sandbox.Destination()));
    EXPECT_TRUE(FileNames(temporary).empty()) << "the page file was left in the temporary folder";
    // The photos before the held one are kept.
    if (c.heldAt == HeldAt::Photo) {
        EXPECT_EQ(sandbox.DestinationEntries().count(scene.photos[0].fileName), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopSignals,
    testing::Values(
        SignalCase{"TermDuringPhoto", Program::Albumgrab, HeldAt::Photo, {SIGTERM}, 143},
        SignalCase{"HangUpDuringPhoto", Program::Albumgrab, HeldAt::Photo, {SIGHUP}, 129},
        SignalCase{"TermDuringPage", Program::Albumgrab, HeldAt::AlbumPage, {SIGTERM}, 143},
        SignalCase{"TermAfterCtrlC", Program::Albumgrab, HeldAt::Photo, {SIGINT, SIGTERM}, 143},
        // Three presses at once: whichever way the program notices them, nothing stays.
        SignalCase{"ThreeCtrlCDuringPage",
                   Program::Albumgrab,
                   HeldAt::AlbumPage,
                   {SIGINT, SIGINT, SIGINT},
                   130},
        SignalCase{
            "TwoTermsDuringPhoto", Program::Albumgrab, HeldAt::Photo, {SIGTERM, SIGTERM}, 143},
        SignalCase{"LegacyTermDuringPhoto", Program::Legacy, HeldAt::Photo, {SIGTERM}, 143},
        SignalCase{"LegacyHangUpDuringPhoto", Program::Legacy, HeldAt::Photo, {SIGHUP}, 129},
        SignalCase{"LegacyTermDuringPage", Program::Legacy, HeldAt::AlbumPage, {SIGTERM}, 143},
        SignalCase{"LegacyThreeCtrlCDuringPage",
                   Program::Legacy,
                   HeldAt::AlbumPage,
                   {SIGINT, SIGINT, SIGINT},
                   130}),
    agtest::CaseName<SignalCase>);

// --- A file-size limit -----------------------------------------------------------------------

struct SizeLimitCase {
    std::string name;
    Program program;
    /// RLIMIT_FSIZE of the job, in bytes.
    rlim_t limit;
    int exitStatus;
    /// A part of standard error.
    std::string errorPart;
};

class FileSizeLimit : public testing::TestWithParam<SizeLimitCase> {};

TEST_P(FileSizeLimit, WriteFailsInsteadOfKillingTheProgram) {
    const SizeLimitCase& c = GetParam();
    if (ExecutableOf(c.program).empty())
        GTEST_SKIP() << NameOf(c.program) << " is not built";
    Sandbox sandbox;
    ASSERT_TRUE(sandbox.IsValid());
    const Scene scene = DefaultScene();
    sandbox.Prepare(scene);
    agtest::LoopbackServer server;
    ServeScene(server, c.program, scene);

    const std::map<std::string, std::string> before = sandbox.DestinationEntries();
    const ChildRun run = RunJob(c.program, server.Base(), sandbox.Destination(), kWait, {},
                                {{RLIMIT_FSIZE, c.limit}});
    ASSERT_FALSE(run.killedOverTime);
    const std::string& err = run.error;
    EXPECT_EQ(run.signal, 0) << "killed by a signal; " << err;
    EXPECT_EQ(run.exitCode, c.exitStatus) << err;
    EXPECT_NE(err.find(c.errorPart), std::string::npos) << err;
    // No photo fits, so the folder is as it was: nothing staged, nothing replaced.
    EXPECT_EQ(sandbox.DestinationEntries(), before);
    EXPECT_TRUE(FileNames(std::string(std::getenv("TMPDIR"))).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileSizeLimit,
    testing::Values(
        // The page fits, no photo does: each photo fails alone, named, and the job runs
        // through to say that some photos were not stored.
        SizeLimitCase{"PhotosPastTheLimit", Program::Albumgrab, 8000, 4,
                      "Не сохранено изображение 1 (Фото 1.jpg): Cannot write file"},
        // Not even the album page fits: the job ends with the write failure.
        SizeLimitCase{"PagePastTheLimit", Program::Albumgrab, 100, 1, "Cannot write file"},
        SizeLimitCase{"LegacyPhotosPastTheLimit", Program::Legacy, 8000, 4,
                      "Не сохранено изображение 3 (Фото 3.jpg): Cannot write file"},
        SizeLimitCase{"LegacyPagePastTheLimit", Program::Legacy, 100, 1, "Cannot write file"}),
    agtest::CaseName<SizeLimitCase>);

// --- The window program ----------------------------------------------------------------------

/// Whether the process has its own handler for `signal` (the SigCgt mask of /proc).
bool CatchesSignal(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

class IdleWindow : public testing::TestWithParam<Program> {};

TEST_P(IdleWindow, QuitsOnSigterm) {
    if (ExecutableOf(GetParam()).empty())
        GTEST_SKIP() << NameOf(GetParam()) << " is not built";
    ChildOptions options;
    options.environment = {{"QT_QPA_PLATFORM", "offscreen"}};
    RunningChild window(ExecutableOf(GetParam()), options);
    ASSERT_TRUE(window.Started());
    ASSERT_TRUE(window.WaitUntil([&] { return CatchesSignal(window.Pid(), SIGTERM); }, kWait))
        << "the window program never set up its SIGTERM handling";
    window.Signal(SIGTERM);
    const ChildRun run = window.Wait(kWait);
    ASSERT_FALSE(run.killedOverTime) << "SIGTERM did not end the window program";
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitCode, 143);
}

INSTANTIATE_TEST_SUITE_P(Programs, IdleWindow, testing::Values(Program::Albumgrab, Program::Legacy),
                         agtest::CaseName<IdleWindow::ParamType>);

} // namespace
} // namespace faults
