#include "InterruptWatch.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

using ag::cli::InterruptWatch;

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
