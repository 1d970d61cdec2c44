// The cookie jar: a cookies file of one host loads in time that grows with its lines (100,000
// against 1,000,000 lines, each timed with the first request, each in a process of its own); a
// site that sets 50 new cookies in every answer slows a run of 2,000 photos by no more than the
// answers' own bytes (the same album with and without the flood, side by side); and past its
// load and first request, a run with the 1,000,000 cookies costs what a run with one does.

#include "albumgrab/HttpClient.h"
#include "albumgrab/PatternMatcher.h"
#include "albumgrab/RegexLayout.h"
#include "bench/BenchAlbum.h"
#include "common/core/AlbumRun.h"
#include "tests/support/FakeWindow.h"
#include "tests/support/StringSink.h"

#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

/// A cookies file of `count` cookies of the loopback host.
std::vector<std::string> CookieLines(int count) {
    std::vector<std::string> lines{"# Netscape HTTP Cookie File", ""};
    lines.reserve(static_cast<std::size_t>(count) + 2);
    for (int i = 0; i < count; ++i)
        lines.push_back("127.0.0.1\tFALSE\t/\tFALSE\t0\tc" + std::to_string(i) + "\tv" +
                        std::to_string(i));
    return lines;
}

struct LoadTime {
    double load = 0;
    double firstRequest = 0;
};

/// Loads `count` cookies into a client and makes its first request.
LoadTime TimeLoad(const agtest::LoopbackServer& server, int count) {
    const std::vector<std::string> lines = CookieLines(count);
    albumgrab::HttpClient getter;
    LoadTime time;
    auto start = Clock::now();
    getter.SetCookies(lines);
    time.load = agbench::SecondsSince(start);
    agtest::StringSink sink;
    start = Clock::now();
    getter.Get(server.Base() + "/", sink);
    time.firstRequest = agbench::SecondsSince(start);
    return time;
}

constexpr int kPhotos = 2000;
constexpr int kFlood = 50;

/// Runs the album of kPhotos photos with `cookies` (the lines of a cookies file, loaded within
/// the time taken); each answer sets kFlood new cookies when `flood`. Gives the seconds taken,
/// or a negative figure when a photo was not stored.
double TimeAlbum(const std::vector<std::string>& cookies, bool flood) {
    agtest::LoopbackServer server;
    agbench::ServeAlbum(server, kPhotos, [flood](int k) {
        agtest::LoopbackServer::Reply reply =
            agtest::LoopbackServer::Reply::Ok(std::string(1024, char('a' + k % 26)));
        for (int i = 0; flood && i < kFlood; ++i)
            reply.headers.emplace_back("Set-Cookie", "p" + std::to_string(k) + "_" +
                                                         std::to_string(i) + "=v; Path=/");
        return reply;
    });
    QTemporaryDir dest;
    albumgrab::HttpClient getter;
    agtest::FakeWindow window;
    window.album = server.Base() + agbench::kAlbumPath;
    window.folder = dest.path().toStdString() + "/photos";
    const auto start = Clock::now();
    getter.SetCookies(cookies);
    albumgrab::RegexLayout layout(window);
    const ag::JobResult result = ag::AlbumRun(window, window, layout, getter).Run(server.Base());
    const double seconds = agbench::SecondsSince(start);
    return result.downloaded == kPhotos ? seconds : -1;
}

/// TimeLoad of `count` lines in a process of its own, so that no memory that an earlier load
/// freed serves a later one; nothing when the child fails.
std::optional<LoadTime> LoadAlone(int count) {
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return std::nullopt;
    const std::string command = "'" + std::string(self, static_cast<std::size_t>(length)) +
                                "' --load " + std::to_string(count);
    std::FILE* child = ::popen(command.c_str(), "r");
    if (child == nullptr)
        return std::nullopt;
    LoadTime time;
    const bool read = std::fscanf(child, "%lf %lf", &time.load, &time.firstRequest) == 2;
    if (::pclose(child) != 0 || !read)
        return std::nullopt;
    return time;
}

/// The fastest of three LoadAlone, by load and first request together.
std::optional<LoadTime> BestLoad(int count) {
    std::optional<LoadTime> best;
    for (int i = 0; i < 3; ++i) {
        const std::optional<LoadTime> time = LoadAlone(count);
        if (!time)
            return std::nullopt;
        if (!best || time->load + time->firstRequest < best->load + best->firstRequest)
            best = time;
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--load") == 0) {
        agtest::LoopbackServer server;
        server.SetFallback([](const agtest::LoopbackServer::Request&) {
            return agtest::LoopbackServer::Reply::Ok("ok");
        });
        const LoadTime time = TimeLoad(server, std::atoi(argv[2]));
        std::printf("%.6f %.6f\n", time.load, time.firstRequest);
        return 0;
    }
    // Linear is 10, and more as 1,000,000 cookies outgrow the processor's caches where 100,000
    // fit (from 1,000,000 to 2,000,000 it is about 2); a search of the cookies before each line
    // would make it 100.
    constexpr double kLoadRatioLimit = 25;
    constexpr double kMillionLimitSeconds = 5;
    constexpr double kFloodRatioLimit = 4;

    const std::optional<LoadTime> smallLoad = BestLoad(100000);
    const std::optional<LoadTime> largeLoad = BestLoad(1000000);
    if (!smallLoad || !largeLoad) {
        std::printf("== Cookie jar ==\n  a load failed\n");
        return 1;
    }
    const LoadTime& small = *smallLoad;
    const LoadTime& large = *largeLoad;
    const double largeTotal = large.load + large.firstRequest;
    const double loadRatio = largeTotal / (small.load + small.firstRequest);
    const bool loadOk = loadRatio <= kLoadRatioLimit && largeTotal <= kMillionLimitSeconds;
    std::printf("== Cookie jar ==\n");
    std::printf(
        "  a cookies file of one host, loaded, then the first request (the fastest of three "
        "processes):\n");
    std::printf("    100,000 lines:    %.3f s + %.3f s (%.0f ns a line)\n", small.load,
                small.firstRequest, (small.load + small.firstRequest) * 1e4);
    std::printf("    1,000,000 lines:  %.3f s + %.3f s (%.0f ns a line)\n", large.load,
                large.firstRequest, largeTotal * 1e3);
    std::printf("    ratio 1,000,000 / 100,000: %.1f (linear: 10; at most %.0f, and 1,000,000 "
                "within %.0f s): %s\n",
                loadRatio, kLoadRatioLimit, kMillionLimitSeconds, loadOk ? "yes" : "NO");

    albumgrab::PrepareMatcher();
    const std::vector<std::string> session{"127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\tabc"};
    const double plain = TimeAlbum(session, false);
    const double flooded = TimeAlbum(session, true);
    const double million = TimeAlbum(CookieLines(1000000), false);
    const bool stored = plain > 0 && flooded > 0 && million > 0;
    const double floodRatio = flooded / plain;
    const bool floodOk = stored && floodRatio <= kFloodRatioLimit;
    // Past the load and the first request, the requests cost what they cost with one cookie.
    const double millionRest = million - largeTotal;
    const double restRatio = millionRest / plain;
    const bool restOk = stored && restRatio <= kFloodRatioLimit;
    std::printf("  %d photos (%s):\n", kPhotos, stored ? "all stored" : "NOT ALL STORED");
    std::printf("    a session cookie, a site that sets none:    %.3f s\n", plain);
    std::printf("    a session cookie, %d new ones each answer: %.3f s\n", kFlood, flooded);
    std::printf("    ratio flooded / plain: %.2f (at most %.0f): %s\n", floodRatio,
                kFloodRatioLimit, floodOk ? "yes" : "NO");
    std::printf("    the 1,000,000 cookies, loaded in the run:    %.3f s\n", million);
    std::printf("    ratio of the rest, past the load and first request, to plain: %.2f (at most "
                "%.0f): %s\n",
                restRatio, kFloodRatioLimit, restOk ? "yes" : "NO");
    return loadOk && floodOk && restOk ? 0 : 1;
}
