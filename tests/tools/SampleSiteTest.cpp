// The sample site's answers that the end-to-end tests rely on, without any network.

#include "tools/sample-site/SampleSite.h"

#include "common/core/Cp1251.h"
#include "tests/support/CaseName.h"
#include "tools/sample-site/SampleAlbum.h"
#include "tools/sample-site/SiteAddresses.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

namespace {

// These tests ask a sample photo site for pages and images in process, by calling Answer on a
// SampleSite built over a SampleAlbum, and check the returned reply's fields; no socket is opened,
// so the port in this address is only text. Most tests use an album of five photos shown two to a
// page, so page 3 holds the last one alone. Faults such as missing photos or failing pages are
// switched on through SiteOptions, and expected values come from the album itself or from a second
// site without faults. Both the current and the legacy address layouts are covered.
const std::string kBase = "http://127.0.0.1:8080";

class SampleSiteTest : public testing::Test {
protected:
    // Members are initialised in the order of their declaration, so album_ has to stay declared
    // above site_, which is built from it.
    SampleSiteTest() : album_({5, 2, 2000}), site_(album_, kBase, sample::SiteOptions{}) {}

    // Leaving out the referer sends an empty one, which stands for a request that came from no
    // page.
    sample::SiteReply Get(const std::string& path,
                          std::multimap<std::string, std::string> query = {},
                          const std::string& referer = {}) const {
        return site_.Answer({path, std::move(query), referer});
    }

    sample::SampleAlbum album_;
    sample::SampleSite site_;
};

// Three requests for one image differ only in the referer: none gives 403, the page of the
// neighbouring photo gives 403, and the photo's own page gives 200. A page of the same site is
// therefore not enough.
TEST_F(SampleSiteTest, PhotosGoOnlyToTheirOwnPageAsReferer) {
    const sample::Photo& photo = album_.At(3);
    const std::string path = "/photo" + sample::LinkPath(photo) + ".jpg";
    EXPECT_EQ(Get(path).status, 403);
    EXPECT_EQ(Get(path, {}, sample::PhotoPageAddress(kBase, album_.At(2))).status, 403);
    const auto reply = Get(path, {}, sample::PhotoPageAddress(kBase, photo));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.contentType, "image/jpeg");
    // Comparing inside EXPECT_TRUE keeps a failure short, since EXPECT_EQ would print the bytes of
    // both images.
    EXPECT_TRUE(reply.Body() == photo.jpeg);
    EXPECT_TRUE(reply.Body().starts_with("\xFF\xD8\xFF")) << "a JPEG file";
    EXPECT_FALSE(album_.At(3).jpeg == album_.At(4).jpeg) << "each photo its own picture";
}

TEST_F(SampleSiteTest, TheWarningStandsBeforeThePlainAlbumAddressOnly) {
    const std::string marker = "/warning/?accept=true";
    const std::string album = "/users/demo/1001/";
    EXPECT_NE(Get(album).body.find(marker), std::string::npos);
    // The doubled slash is what a browser would request: the album address ends in a slash and the
    // marker link begins with one.
    const std::string accepted = Get("/users/demo/1001//warning/", {{"accept", "true"}}).body;
    EXPECT_EQ(accepted.find(marker), std::string::npos);
    // Pages are in Windows-1251 while the literals here are UTF-8, so the Cyrillic text is
    // converted before the search.
    EXPECT_NE(accepted.find(ag::Utf8ToCp1251("5 фото")), std::string::npos);
    // Naming a page skips the warning too, so page 1 by number is byte for byte the page served
    // after accepting.
    EXPECT_EQ(Get(album, {{"page", "1"}}).body, accepted);
    EXPECT_EQ(Get("/users/demo/1001", {{"page", "3"}}).status, 200);
    EXPECT_EQ(Get("/users/demo/9999/").status, 404);
}

// With two photos to a page, pager 3 lists only the fifth photo, which is index 4 in the album.
TEST_F(SampleSiteTest, LegacyPagesHoldImageAndTitleLinesWithAbsoluteThumbnails) {
    const std::string page = Get("/album.php", {{"id", "1001"}, {"pager", "3"}}).body;
    EXPECT_NE(page.find("<div class=\"photoname\">5 "), std::string::npos);
    const sample::Photo& last = album_.At(4);
    EXPECT_NE(page.find("<a href=\"/image.php?id=" + std::to_string(last.id) + "\"><img src=\"" +
                        sample::LegacyThumbnailAddress(kBase, last) + "\""),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<b class=notitle>" + ag::Utf8ToCp1251(last.title) + "</b>"),
              std::string::npos);
    // No referer is passed here, yet the image is served under the same default options that
    // refuse a /photo address without one.
    EXPECT_TRUE(Get("/photos/1001/" + std::to_string(last.id) + ".jpg").Body() == last.jpeg);
    EXPECT_EQ(Get("/album.php", {{"id", "7"}}).status, 404);
}

// The options count photos from 1 and the loop from 0, so missingPhoto 2 is k == 1, emptyPhoto 3
// is k == 2 and exitAtPhoto 4 is k == 3.
TEST(SampleSiteFaults, MissingEmptyAndExitPhotosAreTheNamedOnesInBothLayouts) {
    const sample::SampleAlbum album({5, 2, 2000});
    sample::SiteOptions options;
    // The requests below carry no referer, so with the check on, the /photo addresses would answer
    // 403 and hide the faults under test.
    options.checkReferer = false;
    options.missingPhoto = 2;
    options.emptyPhoto = 3;
    options.exitAtPhoto = 4;
    const sample::SampleSite site(album, kBase, options);
    for (int k = 0; k < 5; ++k) {
        const sample::Photo& photo = album.At(k);
        const std::string current = "/photo" + sample::LinkPath(photo) + ".jpg";
        const std::string legacy = "/photos/1001/" + std::to_string(photo.id) + ".jpg";
        for (const std::string& path : {current, legacy}) {
            const auto reply = site.Answer({path, {}, {}});
            EXPECT_EQ(reply.status, k == 1 ? 404 : 200) << path;
            // This also requires the 404 reply to have a body: the empty photo differs from the
            // missing one by status 200 with no bytes.
            EXPECT_EQ(reply.Body().empty(), k == 2) << path;
            // The exit is only a flag in the reply, so asking for that photo does not end the test
            // process.
            EXPECT_EQ(reply.exitProcess, k == 3) << path;
        }
    }
}

// The fourth album number puts three newer photos in front, so indices 0 to 2 are new and an old
// photo k moves to 3 + k. New ids continue after the highest old position: the first is the id of
// before.At(4) plus 1.
TEST(SampleSiteNewerPhotos, StandInFrontWithIdsOfTheirOwnAndLeaveTheOthersAsTheyWere) {
    const sample::SampleAlbum before({5, 2, 2000});
    const sample::SampleAlbum after({5, 2, 2000, 3});
    // This is an ASSERT because the loops below index up to 7 and make no sense with another
    // count.
    ASSERT_EQ(after.PhotoCount(), 8);
    EXPECT_EQ(after.PageCount(), 4);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(after.At(k).id, before.At(4).id + 1 + k);
        EXPECT_EQ(after.At(k).title, "Новое фото " + std::to_string(k + 1));
        // The pointers are compared, so the lookup must return the album's own element and not an
        // equal one.
        EXPECT_EQ(after.FindById(after.At(k).id), &after.At(k));
        for (int old = 0; old < 5; ++old)
            EXPECT_FALSE(after.At(k).jpeg == before.At(old).jpeg) << k << " " << old;
    }
    for (int k = 0; k < 5; ++k) {
        const sample::Photo& photo = after.At(3 + k);
        EXPECT_EQ(photo.id, before.At(k).id);
        EXPECT_EQ(photo.title, before.At(k).title);
        EXPECT_TRUE(photo.jpeg == before.At(k).jpeg) << k;
        EXPECT_EQ(after.FindById(photo.id), &photo);
    }

    // The album's first page declares them all and shows the newest first; an older photo's
    // page and image are where they were.
    const sample::SampleSite site(after, kBase, sample::SiteOptions{});
    // The page is named to get the listing itself, as the plain address would bring the warning.
    const std::string first = site.Answer({"/users/demo/1001/", {{"page", "1"}}, {}, {}}).body;
    EXPECT_NE(first.find(ag::Utf8ToCp1251("8 фото")), std::string::npos);
    EXPECT_NE(first.find(sample::LinkPath(after.At(0))), std::string::npos);
    // Page 1 has room for indices 0 and 1 only, so the first old photo, now at index 3, falls on
    // page 2.
    EXPECT_EQ(first.find(sample::LinkPath(after.At(3))), std::string::npos);
    const sample::Photo& older = after.At(3);
    // The referer is built from the old album's photo. The referer check is on by default, so a
    // 200 shows that the photo's page address did not change either.
    const auto image = site.Answer({"/photo" + sample::LinkPath(older) + ".jpg",
                                    {},
                                    sample::PhotoPageAddress(kBase, before.At(0)),
                                    {}});
    EXPECT_EQ(image.status, 200);
    EXPECT_TRUE(image.Body() == before.At(0).jpeg);
}

// The flaky page in both layouts: named by its number in the request, it fails as often as
// asked and then serves the page that a site without faults serves.
struct FlakyPageCase {
    const char* name;
    std::string path;
    /// The query parameter that names the page.
    std::string parameter;
    /// The rest of the query.
    std::multimap<std::string, std::string> query;
};

using agtest::PrintTo;

class SampleSiteFlakyPage : public testing::TestWithParam<FlakyPageCase> {
protected:
    // The query is copied before the page number is added, so the shared test parameter stays as
    // it is for later calls.
    sample::SiteReply Page(const sample::SampleSite& site, int number) const {
        auto query = GetParam().query;
        query.emplace(GetParam().parameter, std::to_string(number));
        return site.Answer({GetParam().path, std::move(query), {}});
    }

    const sample::SampleAlbum album_{{5, 2, 2000}};
    // The reference site without faults; it is built from album_, which must therefore be declared
    // first.
    const sample::SampleSite plain_{album_, kBase, sample::SiteOptions{}};
};

// The site remembers its failures between calls even though it is const here, so the order of
// requests matters: with flakyTimes 2, requests one and two get 500 and the third gets the page.
TEST_P(SampleSiteFlakyPage, FailsItsFirstRequestsThenServesThePage) {
    sample::SiteOptions options;
    options.flakyPage = 2;
    options.flakyTimes = 2;
    options.flakyStatus = 500;
    options.retryAfter = 7;
    const sample::SampleSite site(album_, kBase, options);
    for (int i = 0; i < 2; ++i) {
        const auto failed = Page(site, 2);
        EXPECT_EQ(failed.status, 500) << "request " << i + 1;
        EXPECT_EQ(failed.retryAfter, "7");
    }
    const auto served = Page(site, 2);
    EXPECT_EQ(served.status, 200);
    // The wait is sent with failures only, so a served page must not carry it.
    EXPECT_EQ(served.retryAfter, "");
    EXPECT_EQ(served.body, Page(plain_, 2).body);
    for (const int other : {1, 3}) {
        EXPECT_EQ(Page(site, other).status, 200) << "page " << other;
        EXPECT_EQ(Page(site, other).body, Page(plain_, other).body) << "page " << other;
    }
}

// The request without a page number comes first on purpose: it must not use up the single failure,
// which the next request, for page 1 by number, still meets.
TEST_P(SampleSiteFlakyPage, DroppedHalfwayWithStatusZeroAndNeverWithoutANumber) {
    sample::SiteOptions options;
    options.flakyPage = 1;
    options.flakyStatus = 0;
    const sample::SampleSite site(album_, kBase, options);
    // The album's own address names no page: it is not the flaky page, even as page 1.
    const auto first = site.Answer({GetParam().path, GetParam().query, {}});
    EXPECT_FALSE(first.dropHalfway);
    EXPECT_EQ(first.status, 200);
    const auto dropped = Page(site, 1);
    EXPECT_TRUE(dropped.dropHalfway);
    EXPECT_EQ(dropped.status, 200) << "the status line is sent, the body cut";
    // The reply holds the whole page, and dropHalfway alone tells the sender to cut it.
    EXPECT_EQ(dropped.Body(), Page(plain_, 1).body);
    EXPECT_FALSE(Page(site, 1).dropHalfway) << "one failure by default";
}

// The current layout has the album id in its path, while the legacy one needs it in the query
// beside the pager parameter.
INSTANTIATE_TEST_SUITE_P(Layouts, SampleSiteFlakyPage,
                         testing::Values(FlakyPageCase{"Current", "/users/demo/1001/", "page", {}},
                                         FlakyPageCase{
                                             "Legacy", "/album.php", "pager", {{"id", "1001"}}}),
                         agtest::CaseName<FlakyPageCase>);

} // namespace
