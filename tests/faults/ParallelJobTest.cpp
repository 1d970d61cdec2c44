// albumgrab's command line with -j N, the real executable against a loopback server, where the
// machine runs short:
// - album pages fetched in parallel hold at most N page files at once in TMPDIR, and none is
//   left. Each run prints the peak count of page files, so that figures can be quoted.

#include "common/core/Cp1251.h"
#include "tests/faults/AlbumSites.h"
#include "tests/faults/FaultScene.h"
#include "tests/faults/JobProcess.h"
#include "tests/faults/Sandbox.h"
#include "tests/support/FolderListing.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestFiles.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace faults {
namespace {

using Reply = agtest::LoopbackServer::Reply;

/// How a run of the command line ended.
struct Finished {
    int exitCode = -1;
    std::string out;
    std::string err;
};

/// Runs albumgrab with `options` on the album of `server` into `destination`, its open files
/// limited to `fileLimit` when that is not 0.
Finished RunAlbumgrab(const agtest::LoopbackServer& server, const std::string& destination,
                      const QStringList& options, rlim_t fileLimit = 0) {
    QProcess process;
    if (fileLimit != 0)
        process.setChildProcessModifier([fileLimit] {
            const rlimit limit{fileLimit, fileLimit};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
    StartJob(process, Program::Albumgrab, server.Base(), destination, options);
    Finished finished;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        finished.err = "still running after 120 s";
        return finished;
    }
    finished.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    finished.out = process.readAllStandardOutput().toStdString();
    finished.err = process.readAllStandardError().toStdString();
    return finished;
}

/// An album of `count` photos "Фото 1", "Фото 2"... with bodies of some kilobytes.
Scene AlbumOf(int count) {
    Scene scene;
    for (int k = 0; k < count; ++k) {
        const std::string title = "Фото " + std::to_string(k + 1);
        scene.photos.push_back(Photo{title, title + ".jpg", PhotoBody(k, 20000 + k)});
    }
    return scene;
}

/// Checks that `folder` holds every photo of `scene` but those in `missing` (from 0), each
/// byte for byte, and nothing else.
void ExpectStored(const std::string& folder, const Scene& scene, const std::vector<int>& missing,
                  const std::string& run) {
    std::vector<std::string> expected;
    for (int k = 0; k < static_cast<int>(scene.photos.size()); ++k)
        if (std::find(missing.begin(), missing.end(), k) == missing.end())
            expected.push_back(scene.photos[static_cast<std::size_t>(k)].fileName);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(agtest::FileNames(folder), expected) << run;
    for (const std::string& name : expected) {
        const auto photo = std::find_if(scene.photos.begin(), scene.photos.end(),
                                        [&](const Photo& p) { return p.fileName == name; });
        EXPECT_TRUE(agtest::ReadFile(folder + "/" + name) == photo->body) << run << ": " << name;
    }
}

// --- Page files --------------------------------------------------------------------------------

/// Counts the page files in a folder as they come and go, from the moment it is made.
class PageFileCount {
public:
    explicit PageFileCount(const std::string& folder)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        valid_ = fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_DELETE) >= 0;
    }
    ~PageFileCount() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    PageFileCount(const PageFileCount&) = delete;
    PageFileCount& operator=(const PageFileCount&) = delete;

    bool IsValid() const { return valid_; }
    /// Takes the events so far; false when the kernel dropped some.
    bool Update() {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return !overflowed_;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                overflowed_ = overflowed_ || (event->mask & IN_Q_OVERFLOW);
                if (event->len > 0 && std::string(event->name).starts_with("albumgrab-page-")) {
                    held_ += (event->mask & IN_CREATE) ? 1 : -1;
                    peak_ = std::max(peak_, held_);
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }
    /// The most page files there were at once.
    int Peak() const { return peak_; }

private:
    int fd_;
    bool valid_ = false;
    bool overflowed_ = false;
    int held_ = 0;
    int peak_ = 0;
};

/// One photo row of the current layout for photo `n`.
std::string RowOf(int n) {
    const std::string id = "p" + std::to_string(n);
    return "<tr><td class=\"picture\"><a href=\"/users/ivan/7/" + id +
           "/\"></a></td>\n"
           "<td class=\"middle2\"><div class=\"photoname\"> <b>Фото " +
           std::to_string(n) + "</b></div></td></tr>\n";
}

/// An album page that declares `declared` photos, with the rows of photos `first` to `last`
/// and `padding` bytes of comment.
std::string PageOf(int declared, int first, int last, std::size_t padding) {
    std::string page =
        "<html><body>\n<div class=\"photoname\">" + std::to_string(declared) + " фото</div>\n";
    for (int n = first; n <= last; ++n)
        page += RowOf(n);
    page += "<!--" + std::string(padding, ' ') + "-->\n</body></html>\n";
    return ag::Utf8ToCp1251(page);
}

class ParallelPageFiles : public testing::TestWithParam<int> {};

// Seventeen pages of one photo each, some hundred kilobytes a page; every photo is found.
TEST_P(ParallelPageFiles, AreAtMostNAtOnceAndNoneIsLeft) {
    const int jobs = GetParam();
    if (ExecutableOf(Program::Albumgrab).empty())
        GTEST_SKIP() << "albumgrab is not built";
    constexpr int kPages = 17;
    constexpr std::size_t kPadding = 300 * 1024;
    Sandbox sandbox;
    ASSERT_TRUE(sandbox.IsValid());
    Scene scene = AlbumOf(kPages);
    agtest::LoopbackServer server;
    ServeScene(server, Program::Albumgrab, scene);
    server.Add("/users/ivan/7/", Reply::Ok(PageOf(kPages, 1, 1, kPadding)));
    for (int page = 1; page <= kPages; ++page)
        server.Add("/users/ivan/7/?page=" + std::to_string(page),
                   Reply::Ok(PageOf(kPages, page, page, kPadding)));
    sandbox.Prepare(scene);
    const std::string tmp = std::string(std::getenv("TMPDIR"));
    PageFileCount count(tmp);
    ASSERT_TRUE(count.IsValid());

    const std::string run = "-j " + std::to_string(jobs);
    const Finished finished =
        RunAlbumgrab(server, sandbox.Destination(), {"-j", QString::number(jobs)});
    ASSERT_TRUE(count.Update()) << "events were lost";
    EXPECT_EQ(finished.exitCode, 0) << run << "\n" << finished.err;
    EXPECT_EQ(finished.out, "Готово. Скачано 17 изображений\n") << run;
    for (int page = 1; page <= kPages; ++page)
        EXPECT_EQ(server.TimesRequested("/users/ivan/7/?page=" + std::to_string(page)), 1)
            << run << ": page " << page;
    EXPECT_GE(count.Peak(), 1) << run << ": no page file was seen";
    EXPECT_LE(count.Peak(), jobs) << run << ": page files held at once";
    EXPECT_TRUE(agtest::EntryNames(tmp).empty()) << run << ": a page file was left behind";
    ExpectStored(sandbox.Destination(), scene, {}, run);
    std::printf("albumgrab -j %d, %d pages: at most %d page files at once\n", jobs, kPages,
                count.Peak());
}

INSTANTIATE_TEST_SUITE_P(Jobs, ParallelPageFiles, testing::Values(1, 4, 16),
                         [](const auto& info) { return "j" + std::to_string(info.param); });

} // namespace
} // namespace faults
