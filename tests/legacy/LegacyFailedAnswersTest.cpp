// Photos and album pages of the legacy job whose requests give no usable answer: a photo fails
// alone, named in Russian, and the job goes on; a page answered with an error is read as a page
// without photos and told.

#include "common/core/JobTexts.h"
#include "tests/legacy/LegacyJobFixture.h"
#include "tests/support/CaseName.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace legacytest;
using namespace std::chrono_literals;
using Reply = agtest::LoopbackServer::Reply;
using agtest::ReadFile;
using agtest::WriteFile;

// --- Photos -----------------------------------------------------------------------------

struct PhotoFaultCase {
    const char* name;
    /// Photo 2's (index 1) image line, when not the built one; an empty address here.
    std::string imageLine;
    /// Photo 2's answer, when not its photo.
    std::optional<Reply> reply;
    /// The reason its line gives, whole.
    std::string reason;
};

using agtest::PrintTo;

class FailedPhoto : public LegacyJobTest, public ::testing::WithParamInterface<PhotoFaultCase> {};

// Breaks off after 20000 of 50000 bytes, so the job already holds part of a photo when the failure
// comes and has to get rid of it.
Reply Dropped() {
    Reply reply = Reply::Ok(std::string(50000, 'j'));
    reply.dropAfter = 20000;
    return reply;
}

// The 3 s pause is ten times the 300 ms the test allows between data, so the limit is sure to
// strike first.
Reply Stalled() {
    Reply reply = Reply::Ok(std::string(50000, 'j'));
    reply.stall = 3s;
    return reply;
}

TEST_P(FailedPhoto, FailsAloneNamedInRussianAndTheJobGoesOn) {
    const PhotoFaultCase& c = GetParam();
    // The second limit is the one the "Stalled" case runs into, and its value comes back in the
    // expected reason, NoDataWithin(300). Change both together.
    http.SetTimeLimits(5s, 300ms);
    auto photos = NumberedPhotos(3);
    // An empty text leaves the line that AlbumPage builds, so cases that vary only the answer pass
    // "" here.
    photos[1].imageLine = c.imageLine;
    ServeAlbum("1234", "3", 3, photos);
    // Must follow ServeAlbum, since it replaces the good answer registered there for photo 2.
    if (c.reply)
        server.Add(photos[1].target, *c.reply);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    // An older file under the failing photo's name shows whether a failure destroys what was there
    // before.
    WriteFile(File("Фото 2.jpg"), "the photo from last time");

    const ag::JobResult result = Run();

    // A failed photo does not change how the job ends; it shows only in the failed count and in
    // the window's list.
    EXPECT_EQ(result.end, ag::JobResult::End::Done);
    EXPECT_EQ(result.downloaded, 2);
    EXPECT_EQ(result.failed, 1);
    // The final status counts stored photos, so it says 2 although 3 were tried.
    EXPECT_EQ(window.status, ag::texts::FinalStatus(false, 2));
    EXPECT_EQ(ReadFile(File("Фото 1.jpg")), photos[0].body);
    EXPECT_EQ(ReadFile(File("Фото 2.jpg")), "the photo from last time");
    EXPECT_EQ(ReadFile(File("Фото 3.jpg")), photos[2].body) << "the job goes on";
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"Фото 1.jpg", "Фото 2.jpg", "Фото 3.jpg"}))
        << "no partial photo is left behind";
    EXPECT_EQ(window.position, 3) << "the failed photo's step still moves the bar";
    // Fatal on purpose, because the lines below index element 0.
    ASSERT_EQ(window.failed.size(), 1u);
    EXPECT_EQ(window.failed[0].number, 2);
    // The name comes from the title line, so it is known even when the image line gives no
    // address.
    EXPECT_EQ(window.failed[0].fileName, "Фото 2.jpg");
    EXPECT_EQ(window.failed[0].reason, c.reason);
    // For a built line this is "/photos/2.jpg", the thumbnail address without its "/thumbnail" and
    // without the site in front. A line from which no address can be read gives an empty text.
    EXPECT_EQ(window.failed[0].address, c.imageLine.empty() ? photos[1].target : "")
        << "as the page gives it";
    // All 3 declared photos were found and paired, so a failed download must not be reported as a
    // shortfall too.
    EXPECT_TRUE(window.notFound.empty());
    ExpectIdle();
}

// The three cases with a line of their own still begin with the image link, so the line counts and
// the titles stay paired with the right photos. Their address comes out empty: "/thumbnail" has
// nothing left once the segment is removed, the second has no source, and the third never closes
// its quote.
INSTANTIATE_TEST_SUITE_P(
    Legacy, FailedPhoto,
    ::testing::Values(
        PhotoFaultCase{"AnsweredWithAnError", "",
                       Reply::Status(404, "Not Found", "<h1>Not Found</h1>"), "404 Not Found"},
        PhotoFaultCase{"ConnectionDropped", "", Dropped(), ag::texts::kConnectionDropped},
        PhotoFaultCase{"Stalled", "", Stalled(), ag::texts::NoDataWithin(300)},
        PhotoFaultCase{"ThumbnailAlone",
                       "<a href=\"/image.php?id=2\"><img src=\"/thumbnail\" alt=\"\"></a>",
                       std::nullopt, ag::texts::kEmptyAddress},
        PhotoFaultCase{"NoSourceMarker", "<a href=\"/image.php?id=2\"><img alt=\"x\"></a>",
                       std::nullopt, ag::texts::kEmptyAddress},
        PhotoFaultCase{"NoClosingQuote", "<a href=\"/image.php?id=2\"><img src=\"/thumbnail/2",
                       std::nullopt, ag::texts::kEmptyAddress}),
    agtest::CaseName<FailedPhoto::ParamType>);

// --- Pages ------------------------------------------------------------------------------

class PageAnsweredWithAnError : public LegacyJobTest, public ::testing::WithParamInterface<int> {};

TEST_P(PageAnsweredWithAnError, IsReadAsAPageWithoutPhotosAndTold) {
    const auto photos = NumberedPhotos(6);
    ServeAlbum("1234", "6", 2, photos);
    // Six photos at 2 a page make three pages, and this one would have held photos 3 and 4.
    server.Add("/album.php?id=1234&pager=2", Reply::Status(404, "Not Found", "<h1>Not Found</h1>"));
    legacy::LineLayout layout;
    // The job is put together here because the fixture's Run makes its own AlbumRun and offers no
    // way to set the width before it starts.
    ag::AlbumRun job(window, window, layout, http);
    job.SetWidth(GetParam());

    const ag::JobResult result = job.Run(siteBase);

    EXPECT_EQ(result.end, ag::JobResult::End::Done);
    EXPECT_EQ(result.downloaded, 4);
    // 6 declared less the 4 found on pages 1 and 3.
    EXPECT_EQ(result.notFound, 2);
    ASSERT_EQ(window.pagesNotRead.size(), 1u);
    EXPECT_EQ(window.pagesNotRead[0].page, 2);
    EXPECT_EQ(window.pagesNotRead[0].status, "404 Not Found");
    // Told in full with the site in front, unlike a failed photo's address, which stays as the
    // page gives it.
    EXPECT_EQ(window.pagesNotRead[0].address, server.Base() + "/album.php?id=1234&pager=2");
    EXPECT_EQ(window.notFound, (std::vector<std::pair<int, int>>{{6, 4}}));
    EXPECT_EQ(FolderEntries(),
              (std::vector<std::string>{"Фото 1.jpg", "Фото 2.jpg", "Фото 5.jpg", "Фото 6.jpg"}))
        << "the photos of page 2 are not taken";
}

// The outcome, including the order of the photos, must not depend on the width; 4 is more than the
// album's three pages.
INSTANTIATE_TEST_SUITE_P(Widths, PageAnsweredWithAnError, ::testing::Values(1, 4));

struct FirstPageCase {
    const char* name;
    Reply reply;
    ag::JobResult::End end;
    /// JobResult::firstPageStatus.
    std::string firstPageStatus;
    /// The first page told as not read.
    bool told;
};

using agtest::PrintTo;

class FirstPageAnswer : public LegacyJobTest,
                        public ::testing::WithParamInterface<FirstPageCase> {};

TEST_P(FirstPageAnswer, GivesItsStatusWithTheEndOrIsTold) {
    const FirstPageCase& c = GetParam();
    ServeAlbum("1234", "2", 2, NumberedPhotos(2));
    // Replaces only the address without a pager; pager=1 still answers normally, so a job that
    // gets past the first page can finish.
    server.Add("/album.php?id=1234", c.reply);

    const ag::JobResult result = Run();

    EXPECT_EQ(result.end, c.end);
    // Filled only when an error answer also leaves the job without a photo count. When the job
    // goes on, the same kind of status is told through pagesNotRead instead.
    EXPECT_EQ(result.firstPageStatus, c.firstPageStatus);
    if (c.end == ag::JobResult::End::NoPhotoCount) {
        EXPECT_EQ(result.message, ag::texts::kLegacyNoPhotoCount) << "the window's text";
    }
    ASSERT_EQ(window.pagesNotRead.size(), c.told ? 1u : 0u);
    if (c.told) {
        // Number 0 stands for the first page, which sets it apart from pager=1.
        EXPECT_EQ(window.pagesNotRead[0].page, 0);
        // Written out because "GoneWithACount" is the only case with told set; another such case
        // would need its own status here.
        EXPECT_EQ(window.pagesNotRead[0].status, "410 Gone");
        EXPECT_EQ(window.pagesNotRead[0].address, server.Base() + "/album.php?id=1234");
    }
}

// What decides is the body, not the status: the 410 answer carries a count and two photos, so the
// job reads it and finishes, while the 404 and 500 bodies have no count marker and end it.
INSTANTIATE_TEST_SUITE_P(
    Legacy, FirstPageAnswer,
    ::testing::Values(
        FirstPageCase{"NotFound", Reply::Status(404, "Not Found", "<h1>no album</h1>"),
                      ag::JobResult::End::NoPhotoCount, "404 Not Found", false},
        FirstPageCase{"ServerError", Reply::Status(500, "Internal Server Error", "oops"),
                      ag::JobResult::End::NoPhotoCount, "500 Internal Server Error", false},
        FirstPageCase{"Fine", Reply::Ok(AlbumPage(CountLine("5"), {})),
                      ag::JobResult::End::NoPhotoLinks, "", false},
        FirstPageCase{"GoneWithACount",
                      Reply::Status(410, "Gone", AlbumPage(CountLine("2"), NumberedPhotos(2))),
                      ag::JobResult::End::Done, "", true}),
    agtest::CaseName<FirstPageAnswer::ParamType>);

} // namespace
