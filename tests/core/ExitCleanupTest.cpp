#include "common/core/ExitCleanup.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string MakeFile() {
    std::string path = (std::filesystem::temp_directory_path() / "agtest-staged-XXXXXX").string();
    const int fd = ::mkstemp(path.data());
    if (fd >= 0)
        ::close(fd);
    return path;
}

TEST(ExitCleanup, RemovesThePageFileAndSixteenStagedPhotos) {
    std::vector<std::string> paths;
    std::vector<std::unique_ptr<ag::ExitCleanup>> listed;
    for (int i = 0; i < 17; ++i) {
        paths.push_back(MakeFile());
        listed.push_back(std::make_unique<ag::ExitCleanup>(paths.back()));
    }
    // One released entry is left alone, and its slot serves again.
    const std::string kept = MakeFile();
    {
        ag::ExitCleanup released(kept);
        released.Release();
    }
    ag::ExitCleanup::RemoveAll();
    for (const std::string& path : paths)
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    EXPECT_TRUE(std::filesystem::exists(kept));
    std::filesystem::remove(kept);
}

volatile std::sig_atomic_t g_delivered = 0;
extern "C" void CountSignal(int) {
    g_delivered = g_delivered + 1;
}

// A file is made and listed with the stop signals held: a signal that comes in between is
// delivered once the file is listed, never before.
TEST(ExitCleanup, SignalsHeldComeThroughWhenTheyGo) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction counting {};
        counting.sa_handler = CountSignal;
        sigemptyset(&counting.sa_mask);
        struct sigaction saved {};
        ASSERT_EQ(sigaction(signal, &counting, &saved), 0);
        g_delivered = 0;
        {
            const ag::ExitCleanup::SignalsHeld held;
            raise(signal);
            EXPECT_EQ(g_delivered, 0) << signal;
        }
        EXPECT_EQ(g_delivered, 1) << signal;
        sigaction(signal, &saved, nullptr);
    }
}

} // namespace
