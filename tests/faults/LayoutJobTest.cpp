// The download jobs of both programs, in this process, on a fake window, each against an
// album in its own layout: what a layout changes (its addresses, its pages, its file names)
// is a column, and what the job does with the album is written once.
// - an album past the ceiling: the first 100,000 photos are taken, told once, and no later
//   page is asked for;
// - a stop during the page loop: that page ends, no photo is tried, and the page file goes;
// - a stop during a photo: that photo ends and no other is tried;
// - the job abandoned during a photo: its request is dropped and the job ends there;
// - the page file lives through the page loop alone.

#include "common/core/JobTexts.h"
#include "tests/albumgrab/AlbumJobScene.h"
#include "tests/faults/FaultScene.h"
#include "tests/faults/JobRunner.h"
#include "tests/legacy/LegacyJobFixture.h"
#include "tests/support/CaseName.h"
#include "tests/support/FakeWindow.h"
#include "tests/support/FolderListing.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace faults {
namespace {

using namespace std::chrono_literals;
using Reply = agtest::LoopbackServer::Reply;
using Handler = agtest::FakeWindow::ButtonHandler;
namespace texts = ag::texts;

/// How one program's layout places an album of numbered photos (from 1) on a site.
struct Layout {
    const char* name;
    Program program;
    /// The album address the window gives, after the site base.
    std::string albumAddress;
    /// The target of album page `page` (from 1); 0 for the album's first page.
    std::function<std::string(int page)> pageTarget;
    /// The target of photo k, the bytes served there, and the name of its file.
    std::function<std::string(int k)> photoTarget;
    std::function<std::string(int k)> photoBody;
    std::function<std::string(int k)> fileName;
    /// The component pumps the window while a request is under way.
    bool pumpsInsideRequests;
    /// Serves the album declaring `declared`, its photos 1 to `count` at `perPage` a page, and
    /// every photo at its target.
    std::function<void(agtest::LoopbackServer&, const std::string& declared, int count,
                       int perPage)>
        serve;
    /// An album page declaring `declared` that lists photos 1 to `count`.
    std::function<std::string(const std::string& declared, int count)> page;
};

using agtest::PrintTo;

const Layout kAlbumgrab{
    "Albumgrab",
    Program::Albumgrab,
    albumjobtest::kAlbumPath,
    [](int page) {
        return page == 0 ? albumjobtest::kAlbumPath
                         : albumjobtest::kAlbumPath + "?page=" + std::to_string(page);
    },
    [](int k) { return albumjobtest::PhotoPath("p" + std::to_string(k)); },
    [](int k) { return albumjobtest::PhotoBody("p" + std::to_string(k)); },
    [](int k) { return "Photo " + std::to_string(k) + ".jpg"; },
    false,
    [](agtest::LoopbackServer& server, const std::string& declared, int count, int perPage) {
        const std::vector<std::string> ids = albumjobtest::Ids(count);
        const std::vector<std::string> titles = albumjobtest::Titles(count);
        const auto slice = [perPage](const std::vector<std::string>& all, int page) {
            const std::size_t from = std::min(all.size(), std::size_t(page - 1) * perPage);
            const std::size_t to = std::min(all.size(), from + perPage);
            return std::vector<std::string>(all.begin() + from, all.begin() + to);
        };
        server.Add(albumjobtest::kAlbumPath,
                   Reply::Ok(albumjobtest::AlbumPage(declared, slice(ids, 1), slice(titles, 1))));
        // One page more than the rows fill, for albums that declare more than they hold.
        const int pages = (count + perPage - 1) / perPage + 1;
        for (int page = 1; page <= pages; ++page)
            server.Add(albumjobtest::kAlbumPath + "?page=" + std::to_string(page),
                       Reply::Ok(albumjobtest::AlbumPage(declared, slice(ids, page),
                                                         slice(titles, page))));
        for (const std::string& id : ids)
            server.Add(albumjobtest::PhotoPath(id), Reply::Ok(albumjobtest::PhotoBody(id)));
    },
    [](const std::string& declared, int count) {
        return albumjobtest::AlbumPage(declared, albumjobtest::Ids(count),
                                       albumjobtest::Titles(count));
    }};

const Layout kLegacy{
    "Legacy",
    Program::Legacy,
    "/album.php?id=1234&sort=2",
    [](int page) {
        return page == 0 ? std::string("/album.php?id=1234")
                         : "/album.php?id=1234&pager=" + std::to_string(page);
    },
    [](int k) { return legacytest::NumberedPhoto(k).target; },
    [](int k) { return legacytest::NumberedPhoto(k).body; },
    [](int k) { return legacytest::NumberedPhoto(k).title + ".jpg"; },
    true,
    [](agtest::LoopbackServer& server, const std::string& declared, int count, int perPage) {
        legacytest::ServeAlbum(server, "1234", declared, perPage,
                               legacytest::NumberedPhotos(count));
    },
    [](const std::string& declared, int count) {
        return legacytest::AlbumPage(legacytest::CountLine(declared),
                                     legacytest::NumberedPhotos(count));
    }};

/// One job of the layout's program against its album, into a folder "photos" of a temporary
/// folder, with its page files in a temporary folder (TMPDIR) of their own.
class LayoutJob : public testing::TestWithParam<Layout> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(pages_.isValid());
        window.album = server.Base() + GetParam().albumAddress;
        window.folder = folder;
    }

    void TearDown() override { EXPECT_TRUE(PageFiles().empty()) << "a page file outlived the job"; }

    /// The job's result; it must not fail.
    ag::JobResult Run() {
        const JobRun run = RunJob(GetParam().program, window, server.Base(), 10s, 30s);
        EXPECT_TRUE(run.result) << run.failure;
        return run.result.value_or(ag::JobResult{});
    }

    /// An album of five photos on one page, whose third photo's answer comes after `stall`.
    void ServeFivePhotosTheThirdSlow(std::chrono::milliseconds stall) {
        const Layout& layout = GetParam();
        layout.serve(server, "5", 5, 5);
        Reply slow = Reply::Ok(layout.photoBody(3));
        slow.stall = stall;
        server.Add(layout.photoTarget(3), slow);
    }

    /// Every entry of the destination folder; none when the job has not made it.
    std::vector<std::string> Stored() const {
        return std::filesystem::exists(folder) ? agtest::EntryNames(folder)
                                               : std::vector<std::string>{};
    }

    std::vector<std::string> PageFiles() const {
        return agtest::FileNames(pages_.path().toStdString());
    }

    QTemporaryDir dir_;
    QTemporaryDir pages_;
    agtest::ScopedVariable tmpdir_{"TMPDIR", pages_.path().toStdString()};

public:
    agtest::LoopbackServer server;
    agtest::FakeWindow window;
    const std::string folder = dir_.path().toStdString() + "/photos";
};

// The first page lists one photo, so the declared count would mean 2147483647 pages; page 1
// lists 100,000. The job takes those, says so once, asks for no page 2, and goes on to the
// photos (stopped at the first).
TEST_P(LayoutJob, AlbumPastTheCeilingTakesTheFirst100000AndAsksForNoLaterPage) {
    const Layout& layout = GetParam();
    layout.serve(server, "2147483647", 100001, 100000);
    server.Add(layout.pageTarget(0), Reply::Ok(layout.page("2147483647", 1)));
    window.OnPump = [](int, agtest::FakeWindow& w) {
        if (w.status == texts::PhotoStatus(1, 100000))
            w.Click();
    };
    const ag::JobResult result = Run();
    EXPECT_EQ(result.end, ag::JobResult::End::Cancelled);
    EXPECT_EQ(window.pastCeiling, (std::vector<std::pair<int, int>>{{2147483647, 100000}}));
    EXPECT_EQ(window.maxima, (std::vector<int>{100000, 100000}));
    EXPECT_EQ(server.Targets(),
              (std::vector<std::string>{layout.pageTarget(0), layout.pageTarget(1),
                                        layout.photoTarget(1)}));
    EXPECT_TRUE(window.notFound.empty());
}

// Ten photos at two a page; the Download button is clicked twice while page 2 of 5 is read:
// the job reads that page to its end, tries no photo, and removes its page file.
TEST_P(LayoutJob, StopDuringPageTwoOfFiveFinishesThatPageAndTriesNoPhoto) {
    const Layout& layout = GetParam();
    layout.serve(server, "10", 10, 2);
    std::vector<std::string> pageFiles;
    window.OnPump = [&](int, agtest::FakeWindow& w) {
        if (w.status == texts::PageStatus(2, 5) && pageFiles.empty()) {
            pageFiles = PageFiles();
            w.Click();
            w.Click();
        }
    };
    const ag::JobResult result = Run();
    EXPECT_EQ(result.end, ag::JobResult::End::Cancelled);
    EXPECT_EQ(result.downloaded, 0);
    EXPECT_EQ(server.Targets(),
              (std::vector<std::string>{layout.pageTarget(0), layout.pageTarget(1),
                                        layout.pageTarget(2)}));
    EXPECT_EQ(window.maxima, (std::vector<int>{5, 4})) << "the links of pages 1 and 2 were kept";
    EXPECT_EQ(window.status, "Отменено! Скачано 0 изображений");
    EXPECT_EQ(window.caption, texts::kDownload);
    EXPECT_EQ(window.handler, Handler::Download);
    EXPECT_TRUE(Stored().empty());
    EXPECT_TRUE(window.notFound.empty()) << "a scan cut short by a stop is no short album";
    EXPECT_EQ(pageFiles.size(), 1u) << "the page file while page 2 was read";
}

// Five photos on one page, the third slow; the Download button is clicked once the third is
// shown, and, where the component pumps inside a request, once that request is under way: the
// job lets that photo finish and tries no other.
TEST_P(LayoutJob, StopDuringTheThirdPhotoLetsItFinish) {
    const Layout& layout = GetParam();
    ServeFivePhotosTheThirdSlow(300ms);
    bool clicked = false;
    window.OnPump = [&](int, agtest::FakeWindow& w) {
        if (!clicked && w.status == texts::PhotoStatus(3, 5) &&
            (!layout.pumpsInsideRequests || server.TimesRequested(layout.photoTarget(3)) > 0)) {
            w.Click();
            clicked = true;
        }
    };
    const ag::JobResult result = Run();
    EXPECT_TRUE(clicked);
    EXPECT_EQ(result.end, ag::JobResult::End::Cancelled);
    EXPECT_EQ(result.downloaded, 3);
    EXPECT_EQ(window.status, "Отменено! Скачано 3 изображений");
    EXPECT_EQ(server.Targets().back(), layout.photoTarget(3));
    EXPECT_EQ(server.TimesRequested(layout.photoTarget(4)), 0);
    EXPECT_EQ(Stored(), (std::vector<std::string>{layout.fileName(1), layout.fileName(2),
                                                  layout.fileName(3)}));
    EXPECT_EQ(agtest::ReadFile(folder + "/" + layout.fileName(3)), layout.photoBody(3));
    EXPECT_EQ(window.position, 3);
    EXPECT_EQ(window.caption, texts::kDownload);
    EXPECT_EQ(window.handler, Handler::Download);
}

// Five photos on one page, the third stalling; the front end asks to abandon the job once that
// request is under way (Exit, a second Ctrl-C): the request is dropped at once, the job ends
// with EInterrupted, the photo leaves no file and no later photo is tried.
TEST_P(LayoutJob, AbandonDuringAPhotoDropsItsRequestAndEndsTheJob) {
    const Layout& layout = GetParam();
    ServeFivePhotosTheThirdSlow(30s);
    window.abandon = [&] { return server.TimesRequested(layout.photoTarget(3)) > 0; };
    const JobRun run = RunJob(layout.program, window, server.Base(), 10s, 30s);
    EXPECT_FALSE(run.result);
    EXPECT_EQ(run.failure, texts::kInterrupted);
    EXPECT_EQ(Stored(), (std::vector<std::string>{layout.fileName(1), layout.fileName(2)}));
    EXPECT_EQ(server.TimesRequested(layout.photoTarget(4)), 0);
    EXPECT_EQ(window.caption, texts::kDownload);
}

// Four photos at two a page: the page file is there while the pages are read, in the job's
// temporary folder, and gone before the first photo. One count per status the window shows,
// the pumps inside a request (the legacy component's) left out.
TEST_P(LayoutJob, PageFileLivesOnlyThroughThePageLoop) {
    GetParam().serve(server, "4", 4, 2);
    std::vector<int> pageFilesAtStatus;
    std::string shown;
    window.OnPump = [&](int pump, agtest::FakeWindow& w) {
        if (pump == 1 || w.status != shown)
            pageFilesAtStatus.push_back(int(PageFiles().size()));
        shown = w.status;
    };
    EXPECT_EQ(Run().downloaded, 4);
    // Start, two pages, four photos, end.
    EXPECT_EQ(pageFilesAtStatus, (std::vector<int>{0, 1, 1, 0, 0, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Layouts, LayoutJob, testing::Values(kAlbumgrab, kLegacy),
                         agtest::CaseName<LayoutJob::ParamType>);

} // namespace
} // namespace faults
