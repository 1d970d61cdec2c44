#include "tests/faults/ChildProcess.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace faults {
namespace {

/// One run of /bin/sh through the launcher and how it must end.
struct LaunchCase {
    const char* name;
    std::string script; ///< given to sh -c
    std::string input;
    std::map<std::string, std::optional<std::string>> environment;
    int timeLimitMs;
    std::string output;
    std::string error;
    int exitCode;
    int signal;
    bool killedOverTime;
};

using agtest::PrintTo;

class Launch : public testing::TestWithParam<LaunchCase> {};

TEST_P(Launch, EndsAsTheRowSays) {
    const LaunchCase& c = GetParam();
    ::setenv("AG_LAUNCH_UNSET", "still here", 1);
    ChildOptions options;
    options.arguments = {"-c", c.script};
    options.input = c.input;
    options.environment = c.environment;
    options.captureError = true;
    options.timeLimit = std::chrono::milliseconds(c.timeLimitMs);
    const ChildRun run = RunChild("/bin/sh", options);
    ::unsetenv("AG_LAUNCH_UNSET");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.error, c.error);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.signal, c.signal);
    EXPECT_EQ(run.killedOverTime, c.killedOverTime);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Launch,
    testing::Values(
        LaunchCase{"OutputsApart",
                   "echo out; echo err >&2; exit 3",
                   "",
                   {},
                   0,
                   "out\n",
                   "err\n",
                   3,
                   0,
                   false},
        LaunchCase{"InputThenEndOfFile",
                   "cat; echo end",
                   "line one\nline two",
                   {},
                   0,
                   "line one\nline twoend\n",
                   "",
                   0,
                   0,
                   false},
        LaunchCase{
            "LargeInputUnread", "exit 0", std::string(1 << 20, 'x'), {}, 0, "", "", 0, 0, false},
        LaunchCase{"EnvironmentChanged",
                   "echo \"${AG_LAUNCH_SET}|${AG_LAUNCH_UNSET-unset}\"",
                   "",
                   {{"AG_LAUNCH_SET", "given"}, {"AG_LAUNCH_UNSET", std::nullopt}},
                   0,
                   "given|unset\n",
                   "",
                   0,
                   0,
                   false},
        LaunchCase{"EndedBySignal", "kill -TERM $$", "", {}, 0, "", "", -1, SIGTERM, false},
        LaunchCase{"KilledOverTime", "exec sleep 30", "", {}, 200, "", "", -1, SIGKILL, true}),
    agtest::CaseName<LaunchCase>);

TEST(Launch, ProgramThatCannotStartIsReported) {
    EXPECT_FALSE(RunChild("/nonexistent/program", {}).started);
}

// --- A child that runs on while the test watches it ------------------------------------------

using namespace std::chrono_literals;

ChildOptions Script(const std::string& script) {
    ChildOptions options;
    options.arguments = {"-c", script};
    options.captureError = true;
    return options;
}

TEST(RunningChild, IsWatchedThenStoppedByCtrlC) {
    RunningChild child("/bin/sh", Script("trap 'echo stopped; exit 130' INT; echo ready >&2; "
                                         "while :; do sleep 0.05; done"));
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(child.WaitForError("ready", 20s)) << child.Error();
    EXPECT_TRUE(child.Running());
    child.Signal(SIGINT);
    const ChildRun run = child.Wait(20s);
    EXPECT_EQ(run.exitCode, 130);
    EXPECT_EQ(run.output, "stopped\n");
    EXPECT_EQ(run.error, "ready\n");
    EXPECT_FALSE(run.killedOverTime);
}

TEST(RunningChild, WaitForTextThatNeverComesEndsWithTheChild) {
    RunningChild child("/bin/sh", Script("echo other >&2; exit 2"));
    EXPECT_FALSE(child.WaitForError("ready", 20s));
    EXPECT_EQ(child.Error(), "other\n");
    EXPECT_EQ(child.Wait(20s).exitCode, 2);
}

TEST(RunningChild, WaitPastItsLimitKillsTheChild) {
    RunningChild child("/bin/sh", Script("exec sleep 30"));
    const auto start = std::chrono::steady_clock::now();
    const ChildRun run = child.Wait(200ms);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_TRUE(run.killedOverTime);
    EXPECT_EQ(run.signal, SIGKILL);
}

TEST(RunningChild, InputKeptOpenUntilClosed) {
    ChildOptions options = Script("cat");
    options.input = "given";
    options.keepInputOpen = true;
    RunningChild child("/bin/sh", options);
    ASSERT_TRUE(child.WaitUntil([&] { return child.Output() == "given"; }, 20s)) << child.Output();
    EXPECT_TRUE(child.Running()) << "ended before its input did";
    child.CloseInput();
    const ChildRun run = child.Wait(20s);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "given");
}

TEST(RunningChild, ErrorToAFileAndLimitsSetBeforeItsProgram) {
    char path[] = "/tmp/agtest-child-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ChildOptions options = Script("echo to the file >&2; ulimit -f; ulimit -n");
    options.captureError = false;
    options.errorFile = path;
    options.limits = {{RLIMIT_FSIZE, 8192}, {RLIMIT_NOFILE, 40}};
    const ChildRun run = RunChild("/bin/sh", options);
    std::ifstream file(path);
    const std::string written{std::istreambuf_iterator<char>(file), {}};
    ::unlink(path);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(written, "to the file\n");
    EXPECT_EQ(run.output, "16\n40\n") << "8 KiB in blocks of 512 bytes, and 40 files";
}

TEST(RunningChild, WorksInItsFolderAndIsFoundOnThePath) {
    ChildOptions options = Script("pwd");
    options.folder = "/usr";
    const ChildRun run = RunChild(agtest::FindOnPath("sh"), options);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "/usr\n");
    EXPECT_EQ(agtest::FindOnPath("agtest-no-such-program"), "");
}

} // namespace
} // namespace faults
