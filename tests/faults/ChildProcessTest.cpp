#include "tests/faults/ChildProcess.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <csignal>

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

} // namespace
} // namespace faults
