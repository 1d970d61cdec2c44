// albumgrab's command line with -j N, the real executable against a loopback server, where the
// machine runs short:
// - a photo whose staged file cannot be made fails alone, with its own reason, as with -j 1;
// - under a low limit of open files (RLIMIT_NOFILE), photos wait for a descriptor rather than
//   fail: every photo is stored, as with -j 1;
// - album pages fetched in parallel hold at most N page files at once in TMPDIR, and none is
//   left. Each run prints the peak count of page files, so that figures can be quoted.

#include "common/core/Cp1251.h"
#include "tests/faults/AlbumSites.h"
#include "tests/faults/FaultScene.h"
#include "tests/faults/JobProcess.h"
#include "tests/faults/Sandbox.h"
#include "tests/support/CaseName.h"
#include "tests/support/FolderListing.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestFiles.h"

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
                      const std::vector<std::string>& options, rlim_t fileLimit = 0) {
    std::vector<std::pair<int, rlim_t>> limits;
    if (fileLimit != 0)
        limits.emplace_back(RLIMIT_NOFILE, fileLimit);
    const agtest::ChildRun run = RunJob(Program::Albumgrab, server.Base(), destination,
                                        std::chrono::seconds(120), options, limits);
    Finished finished;
    if (run.killedOverTime) {
        finished.err = "still running after 120 s";
        return finished;
    }
    finished.exitCode = run.exitCode;
    finished.out = run.output;
    finished.err = run.error;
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

/// The lines of standard error that name a photo as not stored.
std::vector<std::string> FailureLines(const std::string& err) {
    const std::string prefix = "Не сохранено изображение ";
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = err.find('\n', start)) != std::string::npos; start = end + 1)
        if (err.compare(start, prefix.size(), prefix) == 0)
            lines.push_back(err.substr(start, end - start));
    return lines;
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

// --- A photo whose staged file cannot be made ------------------------------------------------

/// 116 two-byte letters: the longest title that is not cut (232 bytes).
std::string LongTitle() {
    std::string title;
    for (int i = 0; i < 116; ++i)
        title += "Ж";
    return title;
}

/// A folder under `root` whose path leaves room for the staged file of a short name but not
/// for that of a 232-byte one: the system refuses a path of more than 4095 bytes.
std::string DeepFolder(const std::string& root) {
    std::string folder = root;
    const std::size_t longStaged = 1 + 1 + 232 + 4 + 7 + 5; // "/.", name, ".jpg.XXXXXX.part"
    while (folder.size() + longStaged <= 4095) {
        const std::size_t step = std::min<std::size_t>(200, 4095 - longStaged - folder.size());
        folder += "/" + std::string(std::max<std::size_t>(step, 1), 'd');
    }
    return folder;
}

/// The widths a job runs at, "-j N", each case named "jN".
const auto kWidths = testing::Values(agtest::Named<int>{"j1", 1}, agtest::Named<int>{"j4", 4},
                                     agtest::Named<int>{"j16", 16});

class UnstageablePhoto : public testing::TestWithParam<agtest::Named<int>> {};

TEST_P(UnstageablePhoto, FailsAloneWithItsOwnReason) {
    const int jobs = GetParam().value;
    if (ExecutableOf(Program::Albumgrab).empty())
        GTEST_SKIP() << "albumgrab is not built";
    Sandbox sandbox;
    ASSERT_TRUE(sandbox.IsValid());
    Scene scene = AlbumOf(32);
    constexpr int kUnstageable = 4; // photo 5
    scene.photos[kUnstageable].title = LongTitle();
    scene.photos[kUnstageable].fileName = LongTitle() + ".jpg";
    agtest::LoopbackServer server;
    ServeScene(server, Program::Albumgrab, scene);
    const std::string folder = DeepFolder(sandbox.Destination());
    ASSERT_LT(folder.size() + 2 + 20 + 13, 4095u);

    const std::string run = "-j " + std::to_string(jobs);
    const Finished finished = RunAlbumgrab(server, folder, {"-j", std::to_string(jobs)});
    EXPECT_EQ(finished.exitCode, 4) << run << "\n" << finished.err;
    EXPECT_EQ(finished.out, "Готово. Скачано 31 изображений\n") << run;
    const std::vector<std::string> failures = FailureLines(finished.err);
    ASSERT_EQ(failures.size(), 1u) << run << "\n" << finished.err;
    EXPECT_TRUE(failures[0].starts_with("Не сохранено изображение 5 (" + LongTitle() +
                                        ".jpg): Cannot create file " + folder + "/" + LongTitle() +
                                        ".jpg"))
        << run << "\n"
        << failures[0];
    ExpectStored(folder, scene, {kUnstageable}, run);
}

INSTANTIATE_TEST_SUITE_P(Jobs, UnstageablePhoto, kWidths,
                         agtest::CaseName<UnstageablePhoto::ParamType>);

// --- Few file descriptors ----------------------------------------------------------------------

struct DescriptorCase {
    int jobs;
    rlim_t fileLimit;
};

/// "j<jobs>_nofile<limit>"
std::string NameOf(const DescriptorCase& c) {
    return "j" + std::to_string(c.jobs) + "_nofile" + std::to_string(c.fileLimit);
}

void PrintTo(const DescriptorCase& c, std::ostream* out) {
    *out << "-j " << c.jobs << ", ulimit -n " << c.fileLimit;
}

class FewDescriptors : public testing::TestWithParam<DescriptorCase> {};

TEST_P(FewDescriptors, PhotosWaitForADescriptorAndAllAreStored) {
    const DescriptorCase& c = GetParam();
    if (ExecutableOf(Program::Albumgrab).empty())
        GTEST_SKIP() << "albumgrab is not built";
    Sandbox sandbox;
    ASSERT_TRUE(sandbox.IsValid());
    Scene scene = AlbumOf(32);
    // Each photo takes a while, so that as many are under way at once as the program starts.
    for (int k = 0; k < 32; ++k) {
        Reply slow = Reply::Ok(scene.photos[static_cast<std::size_t>(k)].body);
        slow.stall = std::chrono::milliseconds(100);
        scene.photoReplies[k] = slow;
    }
    agtest::LoopbackServer server;
    ServeScene(server, Program::Albumgrab, scene);
    sandbox.Prepare(scene);

    const std::string run = testing::PrintToString(c);
    const Finished finished =
        RunAlbumgrab(server, sandbox.Destination(), {"-j", std::to_string(c.jobs)}, c.fileLimit);
    EXPECT_EQ(finished.exitCode, 0) << run << "\n" << finished.err;
    EXPECT_EQ(finished.out, "Готово. Скачано 32 изображений\n") << run;
    EXPECT_TRUE(FailureLines(finished.err).empty()) << run << "\n" << finished.err;
    ExpectStored(sandbox.Destination(), scene, {}, run);
}

INSTANTIATE_TEST_SUITE_P(Cases, FewDescriptors,
                         testing::Values(DescriptorCase{1, 16}, DescriptorCase{16, 16},
                                         DescriptorCase{16, 24}, DescriptorCase{4, 12}),
                         agtest::CaseName<FewDescriptors::ParamType>);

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

class ParallelPageFiles : public testing::TestWithParam<agtest::Named<int>> {};

// Seventeen pages of one photo each, some hundred kilobytes a page; every photo is found.
TEST_P(ParallelPageFiles, AreAtMostNAtOnceAndNoneIsLeft) {
    const int jobs = GetParam().value;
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
        RunAlbumgrab(server, sandbox.Destination(), {"-j", std::to_string(jobs)});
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

INSTANTIATE_TEST_SUITE_P(Jobs, ParallelPageFiles, kWidths,
                         agtest::CaseName<ParallelPageFiles::ParamType>);

} // namespace
} // namespace faults
