#include "common/cli/InterruptWatch.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include "common/core/ExitCleanup.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using ag::cli::InterruptWatch;

/// What the watch wrote into the pipe (non-blocking), in one read; closes both its ends.
std::string WrittenAndClosed(const int (&pipe)[2]) {
    char buffer[256];
    const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
    ::close(pipe[0]);
    ::close(pipe[1]);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

int g_previousHandlerCalls = 0;
extern "C" void PreviousHandler(int) {
    ++g_previousHandlerCalls;
}

TEST(InterruptWatch, CountsPressesAndPutsTheOldHandlerBack) {
    struct sigaction previous {};
    previous.sa_handler = PreviousHandler;
    sigemptyset(&previous.sa_mask);
    struct sigaction saved {};
    sigaction(SIGINT, &previous, &saved);
    {
        const InterruptWatch watch;
        EXPECT_EQ(InterruptWatch::Presses(), 0);
        raise(SIGINT);
        EXPECT_EQ(InterruptWatch::Presses(), 1);
        EXPECT_FALSE(InterruptWatch::AbortRequested());
        raise(SIGINT);
        EXPECT_TRUE(InterruptWatch::AbortRequested());
        EXPECT_EQ(g_previousHandlerCalls, 0);
    }
    raise(SIGINT);
    EXPECT_EQ(g_previousHandlerCalls, 1);
    sigaction(SIGINT, &saved, nullptr);
}

struct SignalsCase {
    const char* name;
    std::vector<int> signals;
    int presses;
    bool abort;
    int stopSignal;
    int stoppedStatus;
    /// What the watch wrote: its notice after the first Ctrl-C only.
    std::string written;
};

using agtest::PrintTo;

class InterruptWatchSignals : public testing::TestWithParam<SignalsCase> {};

TEST_P(InterruptWatchSignals, CountAsPressesAndGiveTheShellsStatus) {
    const SignalsCase& c = GetParam();
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_NONBLOCK), 0);
    {
        const InterruptWatch watch("stopping after this photo\n", pipe[1]);
        for (const int signal : c.signals)
            raise(signal);
        EXPECT_EQ(InterruptWatch::Presses(), c.presses);
        EXPECT_EQ(InterruptWatch::AbortRequested(), c.abort);
        EXPECT_EQ(InterruptWatch::StopSignal(), c.stopSignal);
        EXPECT_EQ(InterruptWatch::StoppedStatus(), c.stoppedStatus);
    }
    EXPECT_EQ(WrittenAndClosed(pipe), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InterruptWatchSignals,
    testing::Values(
        SignalsCase{"None", {}, 0, false, 0, 130, ""},
        SignalsCase{"OneCtrlC", {SIGINT}, 1, false, 0, 130, "stopping after this photo\n"},
        SignalsCase{"TwoCtrlC", {SIGINT, SIGINT}, 2, true, 0, 130, "stopping after this photo\n"},
        SignalsCase{"Term", {SIGTERM}, 2, true, SIGTERM, 143, ""},
        SignalsCase{"HangUp", {SIGHUP}, 2, true, SIGHUP, 129, ""},
        SignalsCase{"CtrlCThenTerm",
                    {SIGINT, SIGTERM},
                    2,
                    true,
                    SIGTERM,
                    143,
                    "stopping after this photo\n"}),
    agtest::CaseName<SignalsCase>);

/// A file that stands for the page file of a job, in the ExitCleanup table.
std::string MakeListedFile() {
    std::string path = (std::filesystem::temp_directory_path() / "agtest-page-XXXXXX").string();
    const int fd = ::mkstemp(path.data());
    if (fd >= 0)
        ::close(fd);
    return path;
}

struct EndCase {
    const char* name;
    std::vector<int> signals;
    int status;
};

/// A test whose death-test child is forked, not started afresh: it must list the file that the
/// parent made.
template <typename Case> class ForkedChildTest : public testing::TestWithParam<Case> {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
};

class InterruptWatchEnd : public ForkedChildTest<EndCase> {};

// The child ends with the status only when the listed file was gone at its end; the parent
// removes it in any case.
TEST_P(InterruptWatchEnd, OneSignalPastTheImmediateEndRemovesListedFilesAndExits) {
    const EndCase& c = GetParam();
    const std::string path = MakeListedFile();
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EXIT(
        {
            const InterruptWatch watch;
            const ag::ExitCleanup listed(path);
            for (const int signal : c.signals)
                raise(signal);
            std::_Exit(2);
        },
        testing::ExitedWithCode(c.status), "");
    EXPECT_FALSE(std::filesystem::exists(path)) << "the listed file was left behind";
    std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Cases, InterruptWatchEnd,
                         testing::Values(EndCase{"ThirdCtrlC", {SIGINT, SIGINT, SIGINT}, 130},
                                         EndCase{"SecondTerm", {SIGTERM, SIGTERM}, 143},
                                         EndCase{"CtrlCAfterHangUp", {SIGHUP, SIGINT}, 129}),
                         agtest::CaseName<EndCase>);

struct EndNoticeCase {
    const char* name;
    std::vector<int> signals;
    int status;
    /// What the watch wrote: its first-press notice when a Ctrl-C came first, then its end
    /// notice.
    std::string written;
};

class InterruptWatchEndAtOnce : public ForkedChildTest<EndNoticeCase> {};

// With an end notice the immediate end is the process's end, from the handler: the child ends
// with the status only when the listed file was gone at its end; whatever it does after the
// signals (here: holding on) never runs.
TEST_P(InterruptWatchEndAtOnce, RemovesListedFilesWritesTheNoticeAndExits) {
    const EndNoticeCase& c = GetParam();
    const std::string path = MakeListedFile();
    ASSERT_TRUE(std::filesystem::exists(path));
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_NONBLOCK), 0);
    EXPECT_EXIT(
        {
            const InterruptWatch watch("stopping after this photo\n", pipe[1], "stopped\n");
            const ag::ExitCleanup listed(path);
            for (const int signal : c.signals)
                raise(signal);
            std::_Exit(2);
        },
        testing::ExitedWithCode(c.status), "");
    EXPECT_FALSE(std::filesystem::exists(path)) << "the listed file was left behind";
    EXPECT_EQ(WrittenAndClosed(pipe), c.written);
    std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InterruptWatchEndAtOnce,
    testing::Values(
        EndNoticeCase{"SecondCtrlC", {SIGINT, SIGINT}, 130, "stopping after this photo\nstopped\n"},
        EndNoticeCase{"Term", {SIGTERM}, 143, "stopped\n"},
        EndNoticeCase{"HangUp", {SIGHUP}, 129, "stopped\n"},
        EndNoticeCase{
            "CtrlCThenTerm", {SIGINT, SIGTERM}, 143, "stopping after this photo\nstopped\n"}),
    agtest::CaseName<EndNoticeCase>);

struct StoredCountCase {
    const char* name;
    int stored;
    std::string written;
};

class InterruptWatchStoredCount : public testing::TestWithParam<StoredCountCase> {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
};

// The count is read at the signal, not when the watch was made, and its digits go before the
// end notice's line end, all in one write.
TEST_P(InterruptWatchStoredCount, EndNoticeTellsTheCountAtTheSignal) {
    const StoredCountCase& c = GetParam();
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_NONBLOCK), 0);
    std::atomic<int> stored{-5};
    EXPECT_EXIT(
        {
            const InterruptWatch watch("", pipe[1], "stopped; stored: \n", &stored);
            stored = c.stored;
            raise(SIGTERM);
            std::_Exit(2);
        },
        testing::ExitedWithCode(143), "");
    EXPECT_EQ(WrittenAndClosed(pipe), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, InterruptWatchStoredCount,
    testing::Values(StoredCountCase{"None", 0, "stopped; stored: 0\n"},
                    StoredCountCase{"OneDigit", 7, "stopped; stored: 7\n"},
                    StoredCountCase{"Many", 1234567, "stopped; stored: 1234567\n"},
                    StoredCountCase{"Largest", 2147483647, "stopped; stored: 2147483647\n"}),
    agtest::CaseName<StoredCountCase>);

// One press with an end notice is still only a stop request.
TEST(InterruptWatchEndAtOnce, FirstPressOnlyAsksForAStop) {
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_NONBLOCK), 0);
    {
        const InterruptWatch watch("stopping after this photo\n", pipe[1], "stopped\n");
        raise(SIGINT);
        EXPECT_EQ(InterruptWatch::Presses(), 1);
    }
    char buffer[256];
    const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
    EXPECT_EQ(n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string(),
              "stopping after this photo\n");
    ::close(pipe[0]);
    ::close(pipe[1]);
}

TEST(InterruptWatchDeathTest, ThirdPressEndsTheProcessWithStatus130) {
    EXPECT_EXIT(
        {
            const InterruptWatch watch;
            raise(SIGINT);
            raise(SIGINT);
            raise(SIGINT);
            std::_Exit(0);
        },
        testing::ExitedWithCode(130), "");
}

} // namespace
