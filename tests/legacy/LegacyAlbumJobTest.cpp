/*
 * Runs whole legacy album jobs against a loopback server and a fake window, then checks the
 * requests made, the status texts, the stored files and the way the job ends. A test first
 * registers pages and photos through the fixture, then calls Run, and afterwards reads what the
 * server and the window recorded. Registration has to come first because the job asks for its
 * pages while Run is going on. The parameterized suites cover finished albums, albums with nothing
 * to download and jobs ended by an exception; the plain tests cover file names, overwriting,
 * unpaired photos and interruption.
 */
#include "common/core/Convert.h"
#include "common/core/Cp1251.h"
#include "common/core/FileSystem.h"
#include "common/core/JobTexts.h"
#include "tests/legacy/BodyFileClient.h"
#include "tests/legacy/LegacyJobFixture.h"
#include "tests/support/CaseName.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/FakeWindow.h"
#include "tests/support/FolderListing.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using agtest::LoopbackServer;
using Reply = LoopbackServer::Reply;
using Handler = agtest::FakeWindow::ButtonHandler;
using namespace std::chrono_literals;
using agtest::ClosedPort;
using agtest::ReadFile;
using agtest::WriteFile;
using namespace legacytest;

// --- Whole jobs -------------------------------------------------------------------------

struct AlbumCase {
    const char* name;
    std::string albumQuery; ///< what follows "/album.php" in the album text
    std::string id;         ///< the album number the job must request
    // The count the pages claim. It may differ from onSite on purpose: the job derives its number
    // of pages from this value and stores no more photos than it says.
    int declared;
    int perPage;
    int onSite; ///< photos the pages hold
    // The declared count divided by the photos on the first page, rounded up: 57 at 20 a page
    // gives 3, and a declared 0 gives 0 even when the page holds photos.
    int pages;  ///< pages the job must scan
    // The smaller of declared and onSite.
    int stored; ///< photos the job must store
};

using agtest::PrintTo;

class AlbumJobs : public LegacyJobTest, public ::testing::WithParamInterface<AlbumCase> {};

TEST_P(AlbumJobs, ScanEveryPageThenStoreEveryPairedPhoto) {
    const AlbumCase& c = GetParam();
    // The job must take only the album number out of this text: "?id=1234&sort=2" leads to
    // requests with "id=1234" and no sort, while "?id=abc" and "?album=9" lead to an empty id.
    window.album = server.Base() + "/album.php" + c.albumQuery;
    ServeAlbum(c.id, ag::IntToStr(c.declared), c.perPage, NumberedPhotos(c.onSite));

    const ag::JobResult result = Run();

    // The expected order is the first page without a pager, then the pages from pager=1 on, then
    // the photos. Page 1 is therefore requested twice, once for the count and once for its photos.
    std::vector<std::string> targets{"/album.php?id=" + c.id};
    std::vector<std::string> statuses{ag::texts::kGettingAlbumInfo};
    for (int n = 1; n <= c.pages; ++n) {
        targets.push_back("/album.php?id=" + c.id + "&pager=" + std::to_string(n));
        statuses.push_back(ag::texts::PageStatus(n, c.pages));
    }
    for (int k = 1; k <= c.stored; ++k) {
        targets.push_back("/photos/" + std::to_string(k) + ".jpg");
        statuses.push_back(ag::texts::PhotoStatus(k, c.stored));
    }
    statuses.push_back(ag::texts::FinalStatus(false, c.stored));

    EXPECT_EQ(server.Targets(), targets);
    EXPECT_EQ(window.statusAtPump, statuses) << "each status text is followed by one pump";
    // The bar gets two ranges, one for the page scan and one for the photos, so an album declared
    // empty is expected to give {0, 0}.
    EXPECT_EQ(window.maxima, (std::vector<int>{c.pages, c.stored}));
    EXPECT_EQ(window.position, c.stored);
    EXPECT_EQ(result.end, ag::JobResult::End::Done);
    EXPECT_EQ(result.downloaded, c.stored);
    // SetUp leaves out the final "/", so finding it here shows that the job wrote the completed
    // folder back to the window.
    EXPECT_EQ(window.folder, folder + "/");
    ExpectIdle();

    // Comparing the number of entries first catches surplus files, which the loop below would not
    // notice because it opens only the names it expects.
    ASSERT_EQ(FolderEntries().size(), std::size_t(c.stored));
    for (int k = 1; k <= c.stored; ++k)
        EXPECT_EQ(ReadFile(File("Фото " + std::to_string(k) + ".jpg")),
                  "jpeg bytes of photo " + std::to_string(k));
}

// With 25 declared at 20 a page, two pages are scanned; they hold 20 + 2 photos, so 22 are stored.
// With 5 declared and 20 on the site, one page is enough and the job stops after 5 photos although
// 20 were found.
INSTANTIATE_TEST_SUITE_P(
    Legacy, AlbumJobs,
    ::testing::Values(AlbumCase{"FiftySevenAtTwentyAPage", "?id=1234&sort=2", "1234", 57, 20, 57, 3,
                                57},
                      AlbumCase{"FortyAtTwentyAPage", "?id=1234", "1234", 40, 20, 40, 2, 40},
                      AlbumCase{"DeclaredZero", "?id=1234", "1234", 0, 20, 20, 0, 0},
                      AlbumCase{"EmptyAlbumWithoutImageLines", "?id=1234", "1234", 0, 0, 0, 0, 0},
                      AlbumCase{"NoDigitAfterIdKey", "?id=abc", "", 3, 3, 3, 1, 3},
                      AlbumCase{"NoIdKey", "?album=9", "", 2, 2, 2, 1, 2},
                      AlbumCase{"FewerOnTheSiteThanDeclared", "?id=8", "8", 25, 20, 22, 2, 22},
                      AlbumCase{"MoreOnTheSiteThanDeclared", "?id=8", "8", 5, 20, 20, 1, 5}),
    agtest::CaseName<AlbumJobs::ParamType>);

// --- Photos -----------------------------------------------------------------------------

TEST_F(LegacyJobTest, EqualTitlesKeepEveryPhotoUnderAlbumgrabsNames) {
    // The titles and names of albumgrab's own table: the first of a title keeps it as it is,
    // a later one is numbered, letter case ignored (Cyrillic too).
    const std::vector<std::pair<std::string, std::string>> titlesAndNames = {
        {"Sea", "Sea"},           {"Sea", "Sea1"},          {"Sea", "Sea2"},  {"Sea 5", "Sea 5"},
        {"Sea 5", "Sea6"},        {"2006", "2006"},         {"2006", "2007"}, {"sea", "sea3"},
        {"IMG_0001", "IMG_0001"}, {"IMG_0001", "IMG_0002"}, {"Море", "Море"}, {"МОРЕ", "МОРЕ1"},
    };
    // One photo for each row, so index k means the same photo in both lists. The rows show that a
    // title ending in a number has that number raised instead of a digit appended: the second
    // "2006" becomes "2007" and the second "IMG_0001" becomes "IMG_0002", zeros kept.
    auto photos = NumberedPhotos(static_cast<int>(titlesAndNames.size()));
    for (std::size_t k = 0; k < photos.size(); ++k)
        photos[k].title = titlesAndNames[k].first;
    // Twelve photos at 5 a page spread over three pages, so equal titles have to be recognised
    // across the whole album and not just within a page.
    ServeAlbum("1234", ag::IntToStr(static_cast<int>(photos.size())), 5, photos);

    EXPECT_EQ(Run().downloaded, static_cast<int>(photos.size()));

    std::vector<std::string> expected;
    for (std::size_t k = 0; k < photos.size(); ++k) {
        const std::string file = titlesAndNames[k].second + ".jpg";
        expected.push_back(file);
        // Comparing bodies, not just names, proves that the numbers were given in album order.
        EXPECT_EQ(ReadFile(File(file)), photos[k].body) << file;
    }
    // FolderEntries is sorted while the table is in album order, so both must be in the same order
    // to compare.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderEntries(), expected) << "no photo replaced another";
}

// Numbering looks only at the titles of the running job, not at files on disk. The first "Дубль"
// therefore replaces the old file, and only the second photo gets a number.
TEST_F(LegacyJobTest, TitleOfAFileAlreadyThereKeepsItsPlainNameAndReplacesIt) {
    auto photos = NumberedPhotos(2);
    photos[0].title = photos[1].title = "Дубль";
    ServeAlbum("1234", "2", 2, photos);
    // The job's folder does not exist before Run, so a test that plants an old file has to create
    // it.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    WriteFile(File("Дубль.jpg"), "from an earlier job");

    EXPECT_EQ(Run().downloaded, 2);

    EXPECT_EQ(ReadFile(File("Дубль.jpg")), "jpeg bytes of photo 1");
    EXPECT_EQ(ReadFile(File("Дубль1.jpg")), "jpeg bytes of photo 2");
}

TEST_F(LegacyJobTest, ExistingFileIsOverwritten) {
    ServeAlbum("1234", "1", 1, NumberedPhotos(1));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    // Much longer than the 21 bytes that replace it, so a write that did not cut the old file off
    // would leave a tail and fail the comparison.
    WriteFile(File("Фото 1.jpg"), std::string(100000, 'o'));
    EXPECT_EQ(Run().downloaded, 1);
    EXPECT_EQ(ReadFile(File("Фото 1.jpg")), "jpeg bytes of photo 1");
}

TEST_F(LegacyJobTest, TitleWithSeparatorsStaysInTheFolder) {
    auto photos = NumberedPhotos(1);
    // Each of the two leading dots and each separator becomes "_", which turns ..\a/b:c into
    // ___a_b_c.
    photos[0].title = "..\\a/b:c";
    ServeAlbum("1234", "1", 1, photos);
    Run();
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"___a_b_c.jpg"}));
}

TEST_F(LegacyJobTest, PhotosBeyondTheShorterListAreNotRequested) {
    auto photos = NumberedPhotos(3);
    // The third photo keeps its image line but has no title line, which leaves 3 image lines
    // against 2 titles and so 2 pairs.
    photos[2].hasTitleLine = false;
    ServeAlbum("1234", "3", 3, photos);

    EXPECT_EQ(Run().downloaded, 2);

    // One page (3 declared at 3 a page), then 2 photos: the second range counts pairs, not the
    // declared number.
    EXPECT_EQ(window.maxima, (std::vector<int>{1, 2}));
    EXPECT_EQ(Requested(photos[2].target), 0);
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"Фото 1.jpg", "Фото 2.jpg"}));
    // The shortfall is told as declared and found, here 3 and 2. An unpaired photo counts as not
    // found, not as failed, so the failed list stays empty.
    EXPECT_EQ(window.notFound, (std::vector<std::pair<int, int>>{{3, 2}}));
    EXPECT_TRUE(window.failed.empty());
}

// --- Stop requests
// ----------------------------------------------------------------------

struct Interrupt {};

TEST_F(LegacyJobTest, ExceptionFromTheRequestPumpEndsTheJobCleanly) {
    auto photos = NumberedPhotos(3);
    ServeAlbum("1234", "3", 3, photos);
    Reply slow = Reply::Ok(photos[1].body);
    slow.stall = 2s;
    // Has to come after ServeAlbum, because it takes the place of the prompt answer registered
    // there for the same target.
    server.Add(photos[1].target, slow);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    WriteFile(File("Фото 2.jpg"), "the photo from last time");
    // The client calls the pump while a request is going on. This status stands only once photo 1
    // is stored and photo 2 is being fetched, so the exception strikes in the middle of photo 2;
    // the stalled answer keeps that request open long enough.
    http.SetPump([&] {
        if (window.status == ag::texts::PhotoStatus(2, 3))
            throw Interrupt{};
    });

    EXPECT_THROW(Run(), Interrupt);

    // The interrupted download must not touch the file of that name, and since the listing below
    // includes hidden files, a leftover partial file would show up there.
    EXPECT_EQ(ReadFile(File("Фото 2.jpg")), "the photo from last time");
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"Фото 1.jpg", "Фото 2.jpg"}));
    ExpectIdle();
}

// --- Albums that give nothing to download
// ------------------------------------------------

struct EmptyAlbumCase {
    const char* name;
    std::string firstPage;
    ag::JobResult::End end;
    std::string message;
};

using agtest::PrintTo;

class EmptyAlbumEnds : public LegacyJobTest,
                       public ::testing::WithParamInterface<EmptyAlbumCase> {};

TEST_P(EmptyAlbumEnds, WithTheLegacyTextNoFinalStatusAndTheWindowIdle) {
    const EmptyAlbumCase& c = GetParam();
    // Only the address without a pager is served. The ends tested here are decided on that page
    // alone, which is why exactly one request is expected.
    ServeFirstPage(c.firstPage);
    const ag::JobResult result = Run();
    EXPECT_EQ(result.end, c.end);
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(result.downloaded, 0);
    EXPECT_EQ(int(server.Requests().size()), 1);
    EXPECT_EQ(window.status, ag::texts::kGettingAlbumInfo);
    EXPECT_FALSE(window.cancel);
    ExpectIdle();
    EXPECT_TRUE(PageFiles().empty()) << "the page file is removed";
}

// The first page has photos and the words "57 фото" but no count marker. The second declares 5 yet
// has no image line that counts: the cover link AlbumPage adds stands after other text. A declared
// 0 without image lines is a finished job instead, as AlbumJobs shows.
INSTANTIATE_TEST_SUITE_P(
    Legacy, EmptyAlbumEnds,
    ::testing::Values(
        EmptyAlbumCase{"NoCountMarker", AlbumPage("<div>57 фото</div>", NumberedPhotos(3)),
                       ag::JobResult::End::NoPhotoCount, ag::texts::kLegacyNoPhotoCount},
        EmptyAlbumCase{"CountButNoImageLine", AlbumPage(CountLine("5"), {}),
                       ag::JobResult::End::NoPhotoLinks, ag::texts::kLegacyNoImageLines}),
    agtest::CaseName<EmptyAlbumEnds::ParamType>);

// --- Failures that end the job
// ----------------------------------------------------------

struct FailureCase {
    const char* name;
    // Changes the running test's fixture after SetUp and before Run, so it can override what SetUp
    // chose. The fixture's members are public for such use from outside the class.
    std::function<void(LegacyJobTest&)> arrange;
    std::function<bool(const std::exception&)> isExpected;
    const char* expectedType;
    int requests; ///< requests made before the failure
};

using agtest::PrintTo;

// Builds a check for an exception type chosen per case. The pointer form of dynamic_cast gives
// null on a mismatch instead of throwing, and types derived from E pass too.
template <typename E> std::function<bool(const std::exception&)> Is() {
    return [](const std::exception& e) { return dynamic_cast<const E*>(&e) != nullptr; };
}

class JobFailures : public LegacyJobTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(JobFailures, EndWithoutFinalStatusAndLeaveTheWindowIdle) {
    const FailureCase& c = GetParam();
    c.arrange(*this);
    // A try block replaces EXPECT_THROW because the expected type is known only at run time and
    // the message is checked as well. FAIL returns from the test, so the checks after the block
    // run only when an exception was caught.
    try {
        Run();
        FAIL() << "expected " << c.expectedType;
    } catch (const std::exception& e) {
        EXPECT_TRUE(c.isExpected(e)) << "expected " << c.expectedType << ", got: " << e.what();
        EXPECT_STRNE(e.what(), "");
    }
    EXPECT_EQ(int(server.Requests().size()), c.requests);
    EXPECT_EQ(window.status.find("Скачано"), std::string::npos) << window.status;
    EXPECT_FALSE(window.cancel);
    ExpectIdle();
    EXPECT_TRUE(PageFiles().empty()) << "the page file is removed";
}

INSTANTIATE_TEST_SUITE_P(
    Legacy, JobFailures,
    ::testing::Values(
        FailureCase{"NoDigitAfterCountMarker",
                    [](LegacyJobTest& t) {
                        // The space keeps the digit from standing right after the marker. The
                        // marker is found but yields an empty count, which is a conversion error
                        // and not the NoPhotoCount end.
                        t.ServeFirstPage(AlbumPage(CountLine(" 5"), NumberedPhotos(3)));
                    },
                    Is<ag::EConvertError>(), "EConvertError", 1},
        FailureCase{"CountBeyond32Bits",
                    [](LegacyJobTest& t) {
                        // This is 2 to the power of 32; cut down to 32 bits it would become 0 and
                        // pass for an empty album.
                        t.ServeFirstPage(AlbumPage(CountLine("4294967296"), NumberedPhotos(3)));
                    },
                    Is<ag::EConvertError>(), "EConvertError", 1},
        FailureCase{"EmptyFolderText", [](LegacyJobTest& t) { t.window.folder = ""; },
                    Is<ag::EJobInputError>(), "EJobInputError", 0},
        FailureCase{"SiteUnreachable",
                    [](LegacyJobTest& t) {
                        // Only the site address changes. The loopback server still runs, and its 0
                        // requests show that the job went to siteBase and not to the host in the
                        // album text.
                        t.siteBase = "http://127.0.0.1:" + std::to_string(ClosedPort());
                    },
                    Is<legacy::EHttpRequestError>(), "EHttpRequestError", 0},
        FailureCase{"HttpsSite", [](LegacyJobTest& t) { t.siteBase = "https://127.0.0.1:1"; },
                    Is<legacy::EHttpRequestError>(), "EHttpRequestError", 0},
        FailureCase{"PageTwoBreaks",
                    [](LegacyJobTest& t) {
                        t.ServeAlbum("1234", "6", 2, NumberedPhotos(6));
                        Reply broken = Reply::Ok(std::string(5000, 'x'));
                        broken.dropAfter = 10;
                        // Three requests are made: the first page, pager=1 and this one. A broken
                        // connection on a page ends the job, whereas on a photo it costs only that
                        // photo.
                        t.server.Add("/album.php?id=1234&pager=2", broken);
                    },
                    Is<legacy::EHttpRequestError>(), "EHttpRequestError", 3}),
    agtest::CaseName<JobFailures::ParamType>);

} // namespace
