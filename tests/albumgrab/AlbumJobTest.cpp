#include "albumgrab/AlbumJob.h"
#include "albumgrab/HttpClient.h"
#include "albumgrab/PatternMatcher.h"
#include "common/core/Cp1251.h"
#include "common/core/Exceptions.h"
#include "common/core/JobTexts.h"
#include "tests/support/FakeWindow.h"
#include "tests/support/FolderListing.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Reply = agtest::LoopbackServer::Reply;
using End = ag::JobResult::End;
using Handler = agtest::FakeWindow::ButtonHandler;
namespace fs = std::filesystem;
namespace texts = ag::texts;
using agtest::EntryNames;
using agtest::ReadFile;
using agtest::WriteFile;

/// The album's path on the site; its photos' link paths are "/ivan/7/<id>".
const std::string kAlbumPath = "/users/ivan/7/";
const std::string kWarningPath = kAlbumPath + "/warning/?accept=true";

std::string PhotoPath(const std::string& id) {
    return "/photo/ivan/7/" + id + ".jpg";
}

std::string PhotoBody(const std::string& id) {
    return "JPEG:" + id;
}

std::vector<std::string> Ids(int count) {
    std::vector<std::string> ids;
    for (int i = 1; i <= count; ++i)
        ids.push_back("p" + std::to_string(i));
    return ids;
}

std::vector<std::string> Titles(int count) {
    std::vector<std::string> titles;
    for (int i = 1; i <= count; ++i)
        titles.push_back("Photo " + std::to_string(i));
    return titles;
}

/// An album page in the site's layout, as Windows-1251 bytes: the declared count (omitted when
/// `countText` is empty), then a row per photo with its link and its title (UTF-8 here).
std::string AlbumPage(const std::optional<std::string>& countText,
                      const std::vector<std::string>& ids, const std::vector<std::string>& titles) {
    std::string html = "<html><head><title>Альбом</title></head><body>\n";
    if (countText)
        html += "<div class=\"photoname\">\n\t" + *countText + " фото</div>\n";
    html += "<table>\n";
    for (std::size_t k = 0; k < std::max(ids.size(), titles.size()); ++k) {
        if (k < ids.size())
            html += "<tr><td class=\"picture\"><a href=\"/users/ivan/7/" + ids[k] +
                    "/\"><img src=\"/thumb/" + ids[k] + ".jpg\"></a></td>\n";
        if (k < titles.size())
            html += "<td class=\"middle2\"><div class=\"photoname\"> <b>" + titles[k] +
                    "</b></div></td></tr>\n";
    }
    html += "</table></body></html>\n";
    return ag::Utf8ToCp1251(html);
}

/// The site's content-warning page: it links to the acceptance address.
std::string WarningPage() {
    return ag::Utf8ToCp1251("<html><body>Только для взрослых. <a href=\"" + kWarningPath +
                            "\">Войти</a></body></html>\n");
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

/// One job against an album on a loopback server, with its own destination folder and its own
/// temporary folder (TMPDIR), so that the job's page file can be watched.
class AlbumJobTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { albumgrab::PrepareMatcher(); }

    void SetUp() override {
        ASSERT_TRUE(temp_.isValid());
        ASSERT_TRUE(dest_.isValid());
        if (const char* old = std::getenv("TMPDIR"))
            savedTmpDir_ = old;
        ::setenv("TMPDIR", temp_.path().toLocal8Bit().constData(), 1);
        ASSERT_EQ(QDir::tempPath(), temp_.path());
        window.album = server.Base() + kAlbumPath;
        window.folder = dest_.path().toStdString() + "/photos";
    }

    void TearDown() override {
        EXPECT_EQ(PageFiles(), 0) << "the job's page file outlived the job";
        if (savedTmpDir_)
            ::setenv("TMPDIR", savedTmpDir_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

    /// Serves an album: its first page and its pages "?page=N" hold `perPage` rows each (links
    /// and titles sliced alike, then one empty page), and every photo answers with PhotoBody.
    void ServeAlbum(const std::string& countText, const std::vector<std::string>& ids,
                    const std::vector<std::string>& titles, int perPage, bool warning = false) {
        const auto slice = [perPage](const std::vector<std::string>& all, int page) {
            const std::size_t from = std::min(all.size(), std::size_t(page - 1) * perPage);
            const std::size_t to = std::min(all.size(), from + perPage);
            return std::vector<std::string>(all.begin() + from, all.begin() + to);
        };
        const std::string first = AlbumPage(countText, slice(ids, 1), slice(titles, 1));
        server.Add(kAlbumPath, Reply::Ok(warning ? WarningPage() : first));
        if (warning)
            server.Add(kWarningPath, Reply::Ok(first));
        const std::size_t rows = std::max(ids.size(), titles.size());
        // One page more than the rows fill, for albums that declare more than they hold.
        const int pages = int((rows + perPage - 1) / perPage) + 1;
        for (int page = 1; page <= pages; ++page)
            server.Add(kAlbumPath + "?page=" + std::to_string(page),
                       Reply::Ok(AlbumPage(countText, slice(ids, page), slice(titles, page))));
        for (const std::string& id : ids)
            server.Add(PhotoPath(id), Reply::Ok(PhotoBody(id)));
    }

    ag::JobResult Run() { return albumgrab::AlbumJob(window, getter, server.Base()).Run(); }

    /// The destination folder as the job makes it.
    std::string Folder() const { return dest_.path().toStdString() + "/photos/"; }
    std::string Dest() const { return dest_.path().toStdString(); }

    std::string PageUrl(const std::string& id) const {
        return server.Base() + "/users/ivan/7/" + id + "/?do=full_image";
    }

    /// Page files of jobs in the temporary folder.
    int PageFiles() const {
        return int(QDir(temp_.path()).entryList({"albumgrab-page-*"}, QDir::Files).size());
    }

    /// The requests made for one target, in order.
    std::vector<agtest::LoopbackServer::Request> RequestsFor(const std::string& target) const {
        std::vector<agtest::LoopbackServer::Request> found;
        for (const auto& request : server.Requests())
            if (request.target == target)
                found.push_back(request);
        return found;
    }

    agtest::LoopbackServer server;
    albumgrab::HttpClient getter;
    agtest::FakeWindow window;

private:
    QTemporaryDir temp_;
    QTemporaryDir dest_;
    std::optional<std::string> savedTmpDir_;
};

TEST_F(AlbumJobTest, WholeAlbumOverSeveralPages) {
    ServeAlbum("25", Ids(25), Titles(25), 12);
    const ag::JobResult result = Run();

    EXPECT_EQ(result.end, End::Done);
    EXPECT_EQ(result.downloaded, 25);
    std::vector<std::string> expected = {kAlbumPath, kAlbumPath + "?page=1", kAlbumPath + "?page=2",
                                         kAlbumPath + "?page=3"};
    for (const std::string& id : Ids(25))
        expected.push_back(PhotoPath(id));
    EXPECT_EQ(server.Targets(), expected);
    EXPECT_EQ(window.maxima, (std::vector<int>{3, 25}));
    EXPECT_EQ(window.position, 25);

    std::vector<std::string> statuses = {texts::kGettingAlbumInfo};
    for (int p = 1; p <= 3; ++p)
        statuses.push_back(texts::PageStatus(p, 3));
    for (int n = 1; n <= 25; ++n)
        statuses.push_back(texts::PhotoStatus(n, 25));
    statuses.push_back(texts::FinalStatus(false, 25));
    EXPECT_EQ(window.statuses, statuses);
    EXPECT_EQ(window.statusAtPump, statuses) << "one pump right after each status";
    EXPECT_EQ(window.caption, texts::kDownload);
    EXPECT_EQ(window.handler, Handler::Download);
    EXPECT_EQ(window.folder, Folder());

    for (int n = 1; n <= 25; ++n) {
        const std::string id = "p" + std::to_string(n);
        EXPECT_EQ(ReadFile(Folder() + "Photo " + std::to_string(n) + ".jpg"), PhotoBody(id));
        const auto requests = RequestsFor(PhotoPath(id));
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].Header("Referer"), PageUrl(id));
    }
    EXPECT_EQ(EntryNames(Folder()).size(), 25u);
    EXPECT_EQ(RequestsFor(kAlbumPath)[0].Header("Referer"), "") << "no photo fetched yet";
}

struct LargePageCase {
    const char* name;
    int declared;
    int rows; ///< photo rows on the album's one page (some 150 bytes each)
};

void PrintTo(const LargePageCase& c, std::ostream* os) {
    *os << c.name;
}

class LargePage : public AlbumJobTest, public ::testing::WithParamInterface<LargePageCase> {};

// The scan keeps no more links than the declared count and looks for them in growing parts of
// a large page: the photos fetched are still the first ones of the page, in its order.
TEST_P(LargePage, PhotosAreTheFirstOfThePageUpToTheDeclaredCount) {
    const LargePageCase& c = GetParam();
    ServeAlbum(std::to_string(c.declared), Ids(c.rows), Titles(c.rows), c.rows);
    const int stored = std::min(c.declared, c.rows);

    const ag::JobResult result = Run();

    EXPECT_EQ(result.downloaded, stored);
    const int pages = (c.declared + c.rows - 1) / c.rows;
    EXPECT_EQ(window.maxima, (std::vector<int>{pages, stored}));
    std::vector<std::string> photoTargets;
    for (const std::string& target : server.Targets())
        if (target.rfind("/photo/", 0) == 0)
            photoTargets.push_back(target);
    std::vector<std::string> expected;
    for (const std::string& id : Ids(stored))
        expected.push_back(PhotoPath(id));
    EXPECT_EQ(photoTargets, expected);
    EXPECT_EQ(ReadFile(Folder() + "Photo " + std::to_string(stored) + ".jpg"),
              PhotoBody("p" + std::to_string(stored)));
}

INSTANTIATE_TEST_SUITE_P(DeclaredCount, LargePage,
                         ::testing::Values(LargePageCase{"FewOfManyRows", 5, 3000},
                                           LargePageCase{"MostOfManyRows", 1800, 2000},
                                           LargePageCase{"MoreThanThePageHolds", 2500, 2000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AlbumJobTest, ContentWarningIsAcceptedOnce) {
    ServeAlbum("3", Ids(3), Titles(3), 3, /*warning=*/true);
    const ag::JobResult result = Run();
    EXPECT_EQ(result.end, End::Done);
    EXPECT_EQ(result.downloaded, 3);
    EXPECT_EQ(server.Targets(),
              (std::vector<std::string>{kAlbumPath, kWarningPath, kAlbumPath + "?page=1",
                                        PhotoPath("p1"), PhotoPath("p2"), PhotoPath("p3")}));
    EXPECT_EQ(window.maxima, (std::vector<int>{1, 3}));
}

TEST_F(AlbumJobTest, DeclaredCountOfZeroFetchesNothingMore) {
    ServeAlbum("0", Ids(2), Titles(2), 2);
    const ag::JobResult result = Run();
    EXPECT_EQ(result.end, End::Done);
    EXPECT_EQ(result.downloaded, 0);
    EXPECT_EQ(server.Targets(), std::vector<std::string>{kAlbumPath});
    EXPECT_EQ(window.maxima, (std::vector<int>{0, 0}));
    EXPECT_EQ(window.statuses,
              (std::vector<std::string>{texts::kGettingAlbumInfo, texts::FinalStatus(false, 0)}));
    EXPECT_TRUE(EntryNames(Folder()).empty());
}

// The pages come from the photos taken (100,000 at 2 a page), not from the declared count.
TEST_F(AlbumJobTest, CountNearTheTopOfTheRangeDoesNotWrap) {
    ServeAlbum("2147483647", Ids(2), Titles(2), 2);
    window.OnPump = [](int, agtest::FakeWindow& w) {
        if (w.status == texts::PageStatus(1, 50000))
            w.Click();
    };
    const ag::JobResult result = Run();
    EXPECT_EQ(result.end, End::Cancelled);
    ASSERT_FALSE(window.maxima.empty());
    EXPECT_EQ(window.maxima[0], 50000);
    EXPECT_EQ(server.Targets(), (std::vector<std::string>{kAlbumPath, kAlbumPath + "?page=1"}));
    EXPECT_EQ(window.status, texts::FinalStatus(true, 0));
}

struct BadCountCase {
    const char* label;
    std::string countText;
    std::string message;
};

void PrintTo(const BadCountCase& c, std::ostream* os) {
    *os << c.label;
}

class AlbumJobBadCount : public AlbumJobTest, public ::testing::WithParamInterface<BadCountCase> {};

TEST_P(AlbumJobBadCount, EndsTheJobWithTheConversionMessage) {
    ServeAlbum(GetParam().countText, Ids(2), Titles(2), 2);
    try {
        Run();
        ADD_FAILURE() << "the job ran through";
    } catch (const ag::EConvertError& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().message);
    }
    EXPECT_EQ(server.Targets(), std::vector<std::string>{kAlbumPath});
    EXPECT_EQ(window.caption, texts::kDownload);
    EXPECT_EQ(window.handler, Handler::Download);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, AlbumJobBadCount,
    ::testing::Values(BadCountCase{"Empty", "", "'' is not a valid integer value"},
                      BadCountCase{"BeyondTheRange", "99999999999",
                                   "'99999999999' is not a valid integer value"}),
    [](const ::testing::TestParamInfo<BadCountCase>& info) { return info.param.label; });

struct EarlyEndCase {
    const char* label;
    std::optional<std::string> countText;
    int links;
    bool warning;
    End end;
    std::vector<std::string> targets;
};

void PrintTo(const EarlyEndCase& c, std::ostream* os) {
    *os << c.label;
}

class AlbumJobEarlyEnd : public AlbumJobTest, public ::testing::WithParamInterface<EarlyEndCase> {};

TEST_P(AlbumJobEarlyEnd, LeavesStatusAndProgressAndGivesTheButtonBack) {
    const EarlyEndCase& c = GetParam();
    const std::string page = AlbumPage(c.countText, Ids(c.links), Titles(c.links));
    server.Add(kAlbumPath, Reply::Ok(c.warning ? WarningPage() : page));
    server.Add(kWarningPath, Reply::Ok(page));
    window.max = 100;
    const ag::JobResult result = Run();
    EXPECT_EQ(result.end, c.end);
    EXPECT_EQ(result.downloaded, 0);
    EXPECT_EQ(server.Targets(), c.targets);
    EXPECT_EQ(window.status, texts::kGettingAlbumInfo);
    EXPECT_EQ(window.position, 0);
    EXPECT_TRUE(window.maxima.empty());
    EXPECT_EQ(window.max, 100);
    EXPECT_EQ(window.caption, texts::kDownload);
    EXPECT_EQ(window.handler, Handler::Download);
    EXPECT_EQ(window.pumps, 1);
    EXPECT_TRUE(EntryNames(Folder()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Pages, AlbumJobEarlyEnd,
    ::testing::Values(
        EarlyEndCase{"NoCountText", std::nullopt, 3, false, End::NoPhotoCount, {kAlbumPath}},
        EarlyEndCase{"NoCountTextBehindTheWarning",
                     std::nullopt,
                     3,
                     true,
                     End::NoPhotoCount,
                     {kAlbumPath, kWarningPath}},
        EarlyEndCase{"NoPictureLink", "5", 0, false, End::NoPhotoLinks, {kAlbumPath}}),
    [](const ::testing::TestParamInfo<EarlyEndCase>& info) { return info.param.label; });

// The first page lists one photo, so the declared count would mean 2147483647 pages; page 1
// lists 100,000. The job takes those, says so once, asks for no page 2, and goes on to the
// photos (stopped at the first).
TEST_F(AlbumJobTest, AlbumPastTheCeilingTakesTheFirst100000AndAsksForNoLaterPage) {
    ServeAlbum("2147483647", Ids(100001), Titles(100001), 100000);
    server.Add(kAlbumPath, Reply::Ok(AlbumPage("2147483647", Ids(1), Titles(1))));
    window.OnPump = [](int, agtest::FakeWindow& w) {
        if (w.status == texts::PhotoStatus(1, 100000))
            w.Click();
    };
    const ag::JobResult result = Run();
    EXPECT_EQ(result.end, End::Cancelled);
    EXPECT_EQ(window.pastCeiling, (std::vector<std::pair<int, int>>{{2147483647, 100000}}));
    EXPECT_EQ(window.maxima, (std::vector<int>{100000, 100000}));
    EXPECT_EQ(server.Targets(),
              (std::vector<std::string>{kAlbumPath, kAlbumPath + "?page=1", PhotoPath("p1")}));
    EXPECT_TRUE(window.notFound.empty());
}

TEST_F(AlbumJobTest, ShorterListsCapTheDeclaredCount) {
    // 30 declared, 28 links and 29 titles, all on the first of two pages.
    ServeAlbum("30", Ids(28), Titles(29), 29);
    const ag::JobResult result = Run();
    EXPECT_EQ(result.end, End::Done);
    EXPECT_EQ(result.downloaded, 28);
    EXPECT_EQ(window.maxima, (std::vector<int>{2, 28}));
    EXPECT_EQ(window.statuses.back(), texts::FinalStatus(false, 28));
    std::vector<std::string> files;
    for (const std::string& title : Titles(28))
        files.push_back(title + ".jpg");
    EXPECT_EQ(EntryNames(Folder()), Sorted(files));
    const auto targets = server.Targets();
    EXPECT_EQ(std::count_if(targets.begin(), targets.end(),
                            [](const std::string& t) { return t.rfind("/photo/", 0) == 0; }),
              28);
    EXPECT_EQ(window.notFound, (std::vector<std::pair<int, int>>{{30, 28}}));
    EXPECT_TRUE(window.failed.empty());
}

TEST_F(AlbumJobTest, StopDuringThePageLoopFinishesThatPageAndTriesNoPhoto) {
    ServeAlbum("10", Ids(10), Titles(10), 2);
    window.OnPump = [](int, agtest::FakeWindow& w) {
        if (w.status == texts::PageStatus(2, 5)) {
            w.Click();
            w.Click();
        }
    };
    const ag::JobResult result = Run();
    EXPECT_EQ(result.end, End::Cancelled);
    EXPECT_EQ(result.downloaded, 0);
    EXPECT_EQ(server.Targets(), (std::vector<std::string>{kAlbumPath, kAlbumPath + "?page=1",
                                                          kAlbumPath + "?page=2"}));
    EXPECT_EQ(window.maxima, (std::vector<int>{5, 4})) << "the links of pages 1 and 2 were kept";
    EXPECT_EQ(window.status, "Отменено! Скачано 0 изображений");
    EXPECT_EQ(window.caption, texts::kDownload);
    EXPECT_TRUE(EntryNames(Folder()).empty());
    EXPECT_TRUE(window.notFound.empty()) << "a scan cut short by a stop is no short album";
}

TEST_F(AlbumJobTest, StopDuringAPhotoFinishesThatPhoto) {
    ServeAlbum("10", Ids(10), Titles(10), 10);
    window.OnPump = [](int, agtest::FakeWindow& w) {
        if (w.status == texts::PhotoStatus(3, 10))
            w.Click();
    };
    const ag::JobResult result = Run();
    EXPECT_EQ(result.end, End::Cancelled);
    EXPECT_EQ(result.downloaded, 3);
    EXPECT_EQ(window.status, "Отменено! Скачано 3 изображений");
    EXPECT_EQ(server.Targets().back(), PhotoPath("p3"));
    EXPECT_EQ(EntryNames(Folder()),
              (std::vector<std::string>{"Photo 1.jpg", "Photo 2.jpg", "Photo 3.jpg"}));
    EXPECT_EQ(window.position, 3);
}

TEST_F(AlbumJobTest, RedirectedPhotoStoresTheImageAloneWithTheRefererOnBothRequests) {
    ServeAlbum("2", Ids(2), Titles(2), 2);
    server.Add(PhotoPath("p1"),
               Reply::Redirect(302, server.Base() + "/img/p1-real.jpg", "redirect body"));
    server.Add("/img/p1-real.jpg", Reply::Ok("REAL IMAGE"));
    const ag::JobResult result = Run();
    EXPECT_EQ(result.downloaded, 2);
    EXPECT_EQ(ReadFile(Folder() + "Photo 1.jpg"), "REAL IMAGE");
    const auto first = RequestsFor(PhotoPath("p1"));
    const auto second = RequestsFor("/img/p1-real.jpg");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0].Header("Referer"), PageUrl("p1"));
    EXPECT_EQ(second[0].Header("Referer"), PageUrl("p1"));
}

TEST_F(AlbumJobTest, MissingPhotoFailsAloneAndLeavesNoFile) {
    ServeAlbum("3", Ids(3), Titles(3), 3);
    server.Add(PhotoPath("p2"), Reply::Status(404, "Not Found", "<html>no such photo</html>"));
    const ag::JobResult result = Run();
    EXPECT_EQ(result.end, End::Done);
    EXPECT_EQ(result.downloaded, 2);
    EXPECT_EQ(window.status, texts::FinalStatus(false, 2));
    EXPECT_EQ(window.position, 3) << "a failed photo advances the progress too";
    EXPECT_EQ(server.Targets().back(), PhotoPath("p3"));
    EXPECT_EQ(EntryNames(Folder()), (std::vector<std::string>{"Photo 1.jpg", "Photo 3.jpg"}));
    ASSERT_EQ(window.failed.size(), 1u);
    EXPECT_EQ(window.failed[0].number, 2);
    EXPECT_EQ(window.failed[0].fileName, "Photo 2.jpg");
    EXPECT_EQ(window.failed[0].reason, "404 Not Found");
    EXPECT_EQ(window.failed[0].address, server.Base() + PhotoPath("p2"));
    EXPECT_TRUE(window.notFound.empty());
    EXPECT_TRUE(window.skipped.empty());
}

TEST_F(AlbumJobTest, PhotoThatCannotBeWrittenIsToldWithItsReason) {
    ServeAlbum("2", Ids(2), Titles(2), 2);
    // A folder where the first photo's file should go: its staging file can be made, but the
    // finished photo cannot take that name.
    ASSERT_TRUE(fs::create_directories(Folder() + "Photo 1.jpg/inside"));
    const ag::JobResult result = Run();
    EXPECT_EQ(result.downloaded, 1);
    ASSERT_EQ(window.failed.size(), 1u);
    EXPECT_EQ(window.failed[0].number, 1);
    EXPECT_EQ(window.failed[0].fileName, "Photo 1.jpg");
    EXPECT_NE(window.failed[0].reason.find("Photo 1.jpg"), std::string::npos)
        << window.failed[0].reason;
}

TEST_F(AlbumJobTest, AbortedRequestEndsTheJobAndLeavesNoPartialPhoto) {
    ServeAlbum("3", Ids(3), Titles(3), 3);
    Reply slow = Reply::Ok("NEW PHOTO THAT NEVER ARRIVES WHOLE");
    slow.stall = std::chrono::seconds(30);
    server.Add(PhotoPath("p2"), slow);
    // Exit once the second photo's request is under way (its staging file exists by then).
    window.abandon = [this] { return !RequestsFor(PhotoPath("p2")).empty(); };
    EXPECT_THROW(Run(), ag::EInterrupted);
    EXPECT_EQ(window.caption, "Скачать");
    EXPECT_EQ(EntryNames(Folder()), std::vector<std::string>{"Photo 1.jpg"})
        << "the aborted photo left a file, or the job went on with the next one";
    EXPECT_TRUE(RequestsFor(PhotoPath("p3")).empty());
}

struct FailedPhotoCase {
    const char* label;
    Reply reply;
};

void PrintTo(const FailedPhotoCase& c, std::ostream* os) {
    *os << c.label;
}

class AlbumJobFailedPhoto : public AlbumJobTest,
                            public ::testing::WithParamInterface<FailedPhotoCase> {};

TEST_P(AlbumJobFailedPhoto, LeavesTheFileAlreadyThereUntouched) {
    ServeAlbum("1", Ids(1), Titles(1), 1);
    server.Add(PhotoPath("p1"), GetParam().reply);
    ASSERT_TRUE(fs::create_directory(Folder()));
    WriteFile(Folder() + "Photo 1.jpg", "OLD COMPLETE PHOTO");
    const ag::JobResult result = Run();
    EXPECT_EQ(result.end, End::Done);
    EXPECT_EQ(result.downloaded, 0);
    EXPECT_EQ(ReadFile(Folder() + "Photo 1.jpg"), "OLD COMPLETE PHOTO");
    EXPECT_EQ(EntryNames(Folder()), std::vector<std::string>{"Photo 1.jpg"})
        << "no staging file left behind";
    ASSERT_EQ(window.failed.size(), 1u) << "the failure is told";
    EXPECT_FALSE(window.failed[0].reason.empty());
}

Reply DroppedMidBody() {
    Reply reply = Reply::Ok("NEW PHOTO THAT NEVER ARRIVES WHOLE");
    reply.dropAfter = 5;
    return reply;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AlbumJobFailedPhoto,
    ::testing::Values(FailedPhotoCase{"DroppedMidBody", DroppedMidBody()},
                      FailedPhotoCase{"ServerError",
                                      Reply::Status(500, "Internal Server Error", "error page")},
                      FailedPhotoCase{"RedirectToNowhere", Reply::Redirect(302, "/img/gone.jpg")}),
    [](const ::testing::TestParamInfo<FailedPhotoCase>& info) { return info.param.label; });

class AlbumJobSkipOption : public AlbumJobTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AlbumJobSkipOption, DecidesWhetherAPresentFileIsFetchedAgain) {
    const bool skip = GetParam();
    ServeAlbum("2", Ids(2), Titles(2), 2);
    ASSERT_TRUE(fs::create_directory(Folder()));
    WriteFile(Folder() + "Photo 1.jpg", "ALREADY HERE");
    window.skipExisting = skip;
    const ag::JobResult result = Run();
    EXPECT_EQ(result.end, End::Done);
    EXPECT_EQ(result.downloaded, skip ? 1 : 2);
    EXPECT_EQ(RequestsFor(PhotoPath("p1")).size(), skip ? 0u : 1u);
    EXPECT_EQ(ReadFile(Folder() + "Photo 1.jpg"), skip ? "ALREADY HERE" : PhotoBody("p1"));
    EXPECT_EQ(ReadFile(Folder() + "Photo 2.jpg"), PhotoBody("p2"));
    EXPECT_EQ(window.position, 2);
    EXPECT_NE(
        std::find(window.statusAtPump.begin(), window.statusAtPump.end(), texts::PhotoStatus(1, 2)),
        window.statusAtPump.end())
        << "a skipped photo shows its number too";
    EXPECT_EQ(window.skipped.size(), skip ? 1u : 0u);
    if (skip) {
        EXPECT_EQ(window.skipped[0].number, 1);
        EXPECT_EQ(window.skipped[0].fileName, "Photo 1.jpg");
    }
    EXPECT_TRUE(window.failed.empty()) << "a skipped photo is no failure";
}

INSTANTIATE_TEST_SUITE_P(Option, AlbumJobSkipOption, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Ticked" : "NotTicked";
                         });

TEST_F(AlbumJobTest, TitlesWithPathsStayInsideTheFolder) {
    // The destination sits two levels below the temporary folder, so that "../.." would land
    // in a folder that the test can see.
    ASSERT_TRUE(fs::create_directory(Dest() + "/outer"));
    window.folder = Dest() + "/outer/photos";
    const std::vector<std::string> titles = {"..\\..\\evil", "../../evil", "sub/dir", ".."};
    ServeAlbum("4", Ids(4), titles, 4);
    const ag::JobResult result = Run();
    EXPECT_EQ(result.downloaded, 4);
    EXPECT_EQ(EntryNames(Dest() + "/outer/photos"),
              Sorted({"___.._evil.jpg", "___.._evil1.jpg", "sub_dir.jpg", "__.jpg"}));
    EXPECT_EQ(EntryNames(Dest() + "/outer"), std::vector<std::string>{"photos"});
    EXPECT_EQ(EntryNames(Dest()), std::vector<std::string>{"outer"});
}

TEST_F(AlbumJobTest, DuplicateAndCyrillicTitlesGiveUniqueNames) {
    const std::vector<std::string> titles = {"Море", "МОРЕ", "Sea", "sea", "Фото7", "Фото7"};
    ServeAlbum("6", Ids(6), titles, 3);
    const ag::JobResult result = Run();
    EXPECT_EQ(result.downloaded, 6);
    const std::vector<std::string> names = {"Море", "МОРЕ1", "Sea", "sea1", "Фото7", "Фото8"};
    for (std::size_t k = 0; k < names.size(); ++k)
        EXPECT_EQ(ReadFile(Folder() + names[k] + ".jpg"), PhotoBody(Ids(6)[k])) << names[k];
}

TEST_F(AlbumJobTest, SecondJobSendsThePreviousLastPhotoPageAsReferer) {
    ServeAlbum("2", Ids(2), Titles(2), 2);
    ASSERT_EQ(Run().downloaded, 2);
    ASSERT_EQ(Run().end, End::Done);
    const auto albumRequests = RequestsFor(kAlbumPath);
    ASSERT_EQ(albumRequests.size(), 2u);
    EXPECT_EQ(albumRequests[0].Header("Referer"), "");
    EXPECT_EQ(albumRequests[1].Header("Referer"), PageUrl("p2"));
}

TEST_F(AlbumJobTest, EmptyFolderTextIsAClearError) {
    ServeAlbum("2", Ids(2), Titles(2), 2);
    window.folder = "";
    try {
        Run();
        ADD_FAILURE() << "the job ran with no folder";
    } catch (const ag::EJobInputError& error) {
        EXPECT_EQ(std::string(error.what()), texts::kEmptyFolder);
    }
    EXPECT_TRUE(server.Targets().empty());
    EXPECT_EQ(window.caption, texts::kDownload);
    EXPECT_EQ(window.handler, Handler::Download);
}

TEST_F(AlbumJobTest, PageFileLivesOnlyThroughThePageLoop) {
    ServeAlbum("4", Ids(4), Titles(4), 2);
    std::vector<int> pageFilesAtPump;
    window.OnPump = [&](int, agtest::FakeWindow&) { pageFilesAtPump.push_back(PageFiles()); };
    EXPECT_EQ(Run().downloaded, 4);
    // Start, two pages, four photos, end.
    EXPECT_EQ(pageFilesAtPump, (std::vector<int>{0, 1, 1, 0, 0, 0, 0, 0}));
}

TEST_F(AlbumJobTest, FailedAlbumFetchEndsTheJobAndRemovesThePageFile) {
    server.Add(kAlbumPath, Reply::Status(404, "Not Found", "no album"));
    try {
        Run();
        ADD_FAILURE() << "the job ran through";
    } catch (const albumgrab::EIdProtocolReplyError& error) {
        EXPECT_EQ(std::string(error.what()), "404 Not Found");
    }
    EXPECT_EQ(window.status, texts::kGettingAlbumInfo);
    EXPECT_EQ(window.caption, texts::kDownload);
    EXPECT_EQ(window.handler, Handler::Download);
}

TEST_F(AlbumJobTest, FolderEditedBetweenPhotosTakesEffectForTheNextPhoto) {
    ServeAlbum("3", Ids(3), Titles(3), 3);
    const std::string other = Dest() + "/other/";
    ASSERT_TRUE(fs::create_directory(other));
    window.OnPump = [&](int, agtest::FakeWindow& w) {
        if (w.status == texts::PhotoStatus(2, 3))
            w.folder = other;
    };
    EXPECT_EQ(Run().downloaded, 3);
    EXPECT_EQ(EntryNames(Folder()), std::vector<std::string>{"Photo 1.jpg"});
    EXPECT_EQ(EntryNames(other), (std::vector<std::string>{"Photo 2.jpg", "Photo 3.jpg"}));
}

} // namespace
