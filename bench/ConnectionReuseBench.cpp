// Connection reuse: a job of many photos from one host should open one connection and keep it
// for the album page, its numbered page and every photo.

#include "albumgrab/HttpClient.h"
#include "albumgrab/PatternMatcher.h"
#include "albumgrab/RegexLayout.h"
#include "bench/BenchAlbum.h"
#include "common/core/AlbumRun.h"
#include "tests/support/FakeWindow.h"

#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <string>

int main() {
    constexpr int kPhotos = 50;
    constexpr std::size_t kPhotoBytes = 64 * 1024;

    // Done before the clock starts, so preparing the matcher is not part of the time printed.
    albumgrab::PrepareMatcher();
    QTemporaryDir dest;
    agtest::LoopbackServer server;
    agbench::ServeAlbum(server, kPhotos, [](int k) {
        // Each body is 64 KiB of a single letter picked by k % 26: photo 1 is all 'b', photo 26
        // all 'a'.
        return agtest::LoopbackServer::Reply::Ok(std::string(kPhotoBytes, char('a' + k % 26)));
    });
    albumgrab::HttpClient getter;
    agtest::FakeWindow window;
    window.album = server.Base() + agbench::kAlbumPath;
    window.folder = dest.path().toStdString() + "/photos";

    const auto start = std::chrono::steady_clock::now();
    albumgrab::RegexLayout layout(window);
    const ag::JobResult result = ag::AlbumRun(window, window, layout, getter).Run(server.Base());
    const double seconds = agbench::SecondsSince(start);

    // Counted for the printout only; the verdict below does not depend on it.
    const int requests = static_cast<int>(server.Requests().size());
    // Both ends must report a single connection, the server by what it accepted and the client by
    // what it opened. The photo count is checked too, because a run that stopped early could also
    // get by with one connection.
    const bool ok = result.downloaded == kPhotos && server.Connections() == 1 &&
                    getter.ConnectionsOpened() == 1;
    std::printf("== Connection reuse ==\n");
    std::printf("  photos stored:                     %d of %d in %.3f s\n", result.downloaded,
                kPhotos, seconds);
    std::printf("  requests served:                   %d\n", requests);
    std::printf("  connections accepted by server:    %d (1 expected)\n", server.Connections());
    std::printf("  HttpClient::ConnectionsOpened():   %ld (1 expected)\n",
                getter.ConnectionsOpened());
    std::printf("  connection reused: %s\n", ok ? "yes" : "NO");
    return ok ? 0 : 1;
}
