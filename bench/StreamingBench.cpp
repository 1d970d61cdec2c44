// Streaming: a 300 MB photo downloaded by a real job must pass through to its file without
// being held in memory. The server runs in this process; the job runs in a child process that
// does nothing else, so that the child's peak resident size is the job's own.

#include "albumgrab/HttpClient.h"
#include "albumgrab/PatternMatcher.h"
#include "albumgrab/RegexLayout.h"
#include "bench/BenchAlbum.h"
#include "common/core/AlbumRun.h"
#include "tests/support/FakeWindow.h"

#include <QTemporaryDir>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

constexpr std::uint64_t kPhotoBytes = 300ull * 1024 * 1024;
constexpr long kPeakLimitKiB = 60 * 1024;

/// The child: one job of one photo. Exit status 0 when the photo was stored.
int RunJob(const std::string& siteBase, const std::string& folder) {
    albumgrab::PrepareMatcher();
    albumgrab::HttpClient getter;
    agtest::FakeWindow window;
    window.album = siteBase + agbench::kAlbumPath;
    window.folder = folder;
    albumgrab::RegexLayout layout(window);
    const ag::JobResult result = ag::AlbumRun(window, window, layout, getter).Run(siteBase);
    return result.end == ag::JobResult::End::Done && result.downloaded == 1 ? 0 : 1;
}

/// Whether the file holds exactly the synthetic body of kPhotoBytes bytes.
bool HoldsTheSyntheticBody(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    std::uint64_t offset = 0;
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto n = static_cast<std::uint64_t>(in.gcount());
        for (std::uint64_t i = 0; i < n; ++i)
            if (buffer[i] != agtest::LoopbackServer::SyntheticByte(offset + i))
                return false;
        offset += n;
    }
    return offset == kPhotoBytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--job") == 0)
        return RunJob(argv[2], argv[3]);

    QTemporaryDir dest;
    agtest::LoopbackServer server;
    agbench::ServeAlbum(server, 1, [](int) {
        agtest::LoopbackServer::Reply reply;
        reply.syntheticSize = kPhotoBytes;
        return reply;
    });
    const std::string folder = dest.path().toStdString() + "/photos";
    const std::string siteBase = server.Base();

    std::string self = "/proc/self/exe";
    std::vector<char*> childArgs = {argv[0], const_cast<char*>("--job"),
                                    const_cast<char*>(siteBase.c_str()),
                                    const_cast<char*>(folder.c_str()), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (::posix_spawn(&child, self.c_str(), nullptr, nullptr, childArgs.data(), environ) != 0) {
        std::perror("posix_spawn");
        return 1;
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child) {
        std::perror("wait4");
        return 1;
    }
    const double seconds = agbench::SecondsSince(start);
    const bool stored = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const bool intact = stored && HoldsTheSyntheticBody(folder + "/Photo 1.jpg");
    const bool small = usage.ru_maxrss < kPeakLimitKiB;

    std::printf("== Streaming ==\n");
    std::printf("  photo size:              %llu MB\n",
                static_cast<unsigned long long>(kPhotoBytes >> 20));
    std::printf("  job time:                %.2f s (%.0f MB/s)\n", seconds,
                static_cast<double>(kPhotoBytes >> 20) / seconds);
    std::printf("  peak memory of the job:  %.1f MB (limit %ld MB): %s\n",
                static_cast<double>(usage.ru_maxrss) / 1024.0, kPeakLimitKiB / 1024,
                small ? "ok" : "TOO HIGH");
    std::printf("  job stored the photo:    %s\n", stored ? "yes" : "NO");
    std::printf("  stored bytes verified:   %s\n", intact ? "yes" : "NO");
    return stored && intact && small ? 0 : 1;
}
