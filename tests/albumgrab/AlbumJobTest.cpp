#include "tests/albumgrab/AlbumJobScene.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace albumjobtest;

TEST_F(AlbumJobTest, WholeAlbumOverSeveralPages) {
    ServeAlbum("25", Ids(25), Titles(25), 12);
    const ag::JobResult result = Run();

    EXPECT_EQ(result.end, End::Done);
    EXPECT_EQ(result.downloaded, 25);
    // The plain address serves to learn the count and the rows per page; the page loop then starts
    // at ?page=1, so the first rows are fetched twice. 25 photos at 12 a page need 3 pages, and
    // the empty fourth page is never asked for.
    std::vector<std::string> expected = {kAlbumPath, kAlbumPath + "?page=1", kAlbumPath + "?page=2",
                                         kAlbumPath + "?page=3"};
    for (const std::string& id : Ids(25))
        expected.push_back(PhotoPath(id));
    EXPECT_EQ(server.Targets(), expected);
    // The progress range is set twice: to the number of pages before the page loop, then to the
    // number of photos.
    EXPECT_EQ(window.maxima, (std::vector<int>{3, 25}));
    EXPECT_EQ(window.position, 25);

    std::vector<std::string> statuses = {texts::kGettingAlbumInfo};
    for (int p = 1; p <= 3; ++p)
        statuses.push_back(texts::PageStatus(p, 3));
    for (int n = 1; n <= 25; ++n)
        statuses.push_back(texts::PhotoStatus(n, 25));
    statuses.push_back(texts::FinalStatus(false, 25));
    EXPECT_EQ(window.statuses, statuses);
    // Each status must be set before its pump, and nothing else may pump: an extra pump would
    // repeat a status in this list, and a missing one would leave a gap.
    EXPECT_EQ(window.statusAtPump, statuses) << "one pump right after each status";
    EXPECT_EQ(window.caption, texts::kDownload);
    EXPECT_EQ(window.handler, Handler::Download);
    EXPECT_EQ(window.folder, Folder());

    for (int n = 1; n <= 25; ++n) {
        const std::string id = "p" + std::to_string(n);
        // Title n must carry the body of photo n, which holds only if links and titles stay in
        // step across the page borders.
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

using agtest::PrintTo;

// Takes the server, window and folders from AlbumJobTest and adds the parameter, so ServeAlbum and
// Run work here unchanged.
class LargePage : public AlbumJobTest, public ::testing::WithParamInterface<LargePageCase> {};

// The scan keeps no more links than the declared count and looks for them in growing parts of
// a large page: the photos fetched are still the first ones of the page, in its order.
TEST_P(LargePage, PhotosAreTheFirstOfThePageUpToTheDeclaredCount) {
    const LargePageCase& c = GetParam();
    ServeAlbum(std::to_string(c.declared), Ids(c.rows), Titles(c.rows), c.rows);
    // A photo is stored if it is both declared and on the page.
    const int stored = std::min(c.declared, c.rows);

    const ag::JobResult result = Run();

    EXPECT_EQ(result.downloaded, stored);
    // Rounded up: 5 of 3000 rows and 1800 of 2000 need 1 page, 2500 at 2000 a page need 2. That
    // second page is the empty one that ServeAlbum adds, so the photo range stays at 2000.
    const int pages = (c.declared + c.rows - 1) / c.rows;
    EXPECT_EQ(window.maxima, (std::vector<int>{pages, stored}));
    std::vector<std::string> photoTargets;
    // Keeps the order of the requests, so the comparison below also fails when the right photos
    // are fetched in the wrong order.
    for (const std::string& target : server.Targets())
        if (target.rfind("/photo/", 0) == 0)
            photoTargets.push_back(target);
    std::vector<std::string> expected;
    for (const std::string& id : Ids(stored))
        expected.push_back(PhotoPath(id));
    EXPECT_EQ(photoTargets, expected);
    // The last photo stands for the rest: had a link or title been lost on the way, the pairing
    // would be off by here.
    EXPECT_EQ(ReadFile(Folder() + "Photo " + std::to_string(stored) + ".jpg"),
              PhotoBody("p" + std::to_string(stored)));
}

INSTANTIATE_TEST_SUITE_P(DeclaredCount, LargePage,
                         ::testing::Values(LargePageCase{"FewOfManyRows", 5, 3000},
                                           LargePageCase{"MostOfManyRows", 1800, 2000},
                                           LargePageCase{"MoreThanThePageHolds", 2500, 2000}),
                         agtest::CaseName<LargePage::ParamType>);

TEST_F(AlbumJobTest, ContentWarningIsAcceptedOnce) {
    ServeAlbum("3", Ids(3), Titles(3), 3, /*warning=*/true);
    const ag::JobResult result = Run();
    EXPECT_EQ(result.end, End::Done);
    EXPECT_EQ(result.downloaded, 3);
    // The acceptance address is asked for once; the numbered pages and the photos then come
    // directly. Its reply supplies the count and the rows: 3 photos at 3 a page, 1 page.
    EXPECT_EQ(server.Targets(),
              (std::vector<std::string>{kAlbumPath, kWarningPath, kAlbumPath + "?page=1",
                                        PhotoPath("p1"), PhotoPath("p2"), PhotoPath("p3")}));
    EXPECT_EQ(window.maxima, (std::vector<int>{1, 3}));
}

// The page has two photos, but the count decides: no page loop and no photo. Both ranges are still
// set, to 0, the final status appears, and the folder is made and stays empty.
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
    // The count is the largest 32-bit signed integer, so rounding up with count + 2 - 1 in that
    // type would overflow.
    ServeAlbum("2147483647", Ids(2), Titles(2), 2);
    window.OnPump = [](int, agtest::FakeWindow& w) {
        // The click comes in the pump before page 1 is fetched; that page is still read, then the
        // loop ends. This spares the test the other 49,999 pages.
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
    const char* name;
    // A plain string, not an optional one: the marker stands on the page in each case, and it is
    // the number in it that is bad.
    std::string countText;
    std::string message;
};

using agtest::PrintTo;

class AlbumJobBadCount : public AlbumJobTest, public ::testing::WithParamInterface<BadCountCase> {};

// The conversion error leaves Run as an exception, before any numbered page is asked for. The
// button must still get its caption and handler back on the way out. An exception of another type
// passes the handler below and fails the test.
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
    agtest::CaseName<AlbumJobBadCount::ParamType>);

struct EarlyEndCase {
    const char* name;
    std::optional<std::string> countText;
    int links;
    bool warning;
    End end;
    // The requests expected, in order; nothing may follow the page on which the job gives up.
    std::vector<std::string> targets;
};

using agtest::PrintTo;

class AlbumJobEarlyEnd : public AlbumJobTest, public ::testing::WithParamInterface<EarlyEndCase> {};

TEST_P(AlbumJobEarlyEnd, LeavesStatusAndProgressAndGivesTheButtonBack) {
    const EarlyEndCase& c = GetParam();
    const std::string page = AlbumPage(c.countText, Ids(c.links), Titles(c.links));
    server.Add(kAlbumPath, Reply::Ok(c.warning ? WarningPage() : page));
    // Registered in each case but reached only when the first answer is the warning, which the
    // expected targets show.
    server.Add(kWarningPath, Reply::Ok(page));
    // A value set beforehand, to see that the job leaves the range alone when it ends this early.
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
    // The one pump belongs to the opening status; an early end shows no final status and so does
    // not pump again.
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
    agtest::CaseName<AlbumJobEarlyEnd::ParamType>);

TEST_F(AlbumJobTest, ShorterListsCapTheDeclaredCount) {
    // 30 declared, 28 links and 29 titles, all on the first of two pages.
    ServeAlbum("30", Ids(28), Titles(29), 29);
    const ag::JobResult result = Run();
    EXPECT_EQ(result.end, End::Done);
    EXPECT_EQ(result.downloaded, 28);
    // 30 photos at 28 links a page round up to 2 pages, and the photos are the least of 30
    // declared, 28 links and 29 titles. The 29th title has no link and gives no file.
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
    // The pair is the declared count, then the number of photos the pages really gave.
    EXPECT_EQ(window.notFound, (std::vector<std::pair<int, int>>{{30, 28}}));
    EXPECT_TRUE(window.failed.empty());
}

} // namespace
