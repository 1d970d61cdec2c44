/*
 * Runs whole album jobs against a loopback HTTP server and a fake window, then checks the requests
 * made, the texts and bar values shown, and the files left in the folder. A test describes photos,
 * turns them into Windows-1251 pages and photo replies, adjusts single replies or pump hooks, and
 * then starts the job through the fixture. Server, HTTP client and window are fixture members
 * shared by test and job, so they must be arranged before the job starts and are examined after it
 * returns or throws. Stop requests and exceptions are injected from the pump hooks, which run
 * while the job is under way.
 */
#include "albumgrab-legacy/LegacyAlbumJob.h"
#include "common/core/Convert.h"
#include "common/core/Cp1251.h"
#include "common/core/FileSystem.h"
#include "common/core/JobTexts.h"
#include "tests/legacy/BodyFileClient.h"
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

/// One photo of a served album.
struct Photo {
    std::string title;     ///< UTF-8; served as Windows-1251
    std::string thumbnail; ///< the address on the image line
    std::string target;    ///< where the photo is served ("" for nowhere)
    std::string body;
    std::string imageLine; ///< when set, the image line as it stands instead of a built one
    bool hasTitleLine = true;
};

// Thumbnail and target must agree: the job gets a photo's address by taking "/thumbnail" out of
// the image line's source, so "/photos/thumbnail/3.jpg" leads to "/photos/3.jpg", where the body
// is served. The body carries the number too, which lets a test see that a title was stored with
// its own photo.
Photo NumberedPhoto(int k) {
    const std::string n = std::to_string(k);
    return Photo{"Фото " + n, "/photos/thumbnail/" + n + ".jpg", "/photos/" + n + ".jpg",
                 "jpeg bytes of photo " + n, ""};
}

// Numbers start at 1 while the vector starts at 0, so photos[1] is "Фото 2" and is the photo the
// window reports as number 2.
std::vector<Photo> NumberedPhotos(int count) {
    std::vector<Photo> photos;
    for (int k = 1; k <= count; ++k)
        photos.push_back(NumberedPhoto(k));
    return photos;
}

/// An album page in the older layout, as Windows-1251 bytes with CR LF line ends: the count
/// line (marker after other text), a decoy image link after other text, and for each photo
/// an indented image line and an indented title line.
std::string AlbumPage(const std::string& countLine, const std::vector<Photo>& photos) {
    std::string page = "<html><head><title>Альбом</title></head>\r\n<body>\r\n";
    page += countLine + "\r\n";
    // Text before the link keeps this line from being an image line. Were it counted, a page of 20
    // photos would seem to hold 21, and the cover would be paired with the first title, shifting
    // the photos after it.
    page += "<p>Обложка: <a href=\"/image.php?id=0\"><img src=\"/cover/thumbnail/0.jpg\"></a>\r\n";
    for (std::size_t i = 0; i < photos.size(); ++i) {
        const Photo& photo = photos[i];
        // Alternating spaces and tabs make the scan cope with both kinds of indentation.
        page += i % 2 ? "\t" : "    ";
        // The id in the link is only the index within this page and restarts at 0 on the next one.
        // The photo address comes from the img source, so a replaced image line can leave that
        // address empty while the line still counts as an image line.
        page += photo.imageLine.empty()
                    ? "<a href=\"/image.php?id=" + std::to_string(i) + "\"><img src=\"" +
                          photo.thumbnail + "\" alt=\"\"></a>"
                    : photo.imageLine;
        page += "\r\n";
        // Leaving the title line out gives the page more image lines than titles, which is how a
        // test makes the two lists differ in length.
        if (photo.hasTitleLine)
            page += " \t <b class=notitle>" + photo.title + "</b><br>\r\n";
    }
    page += "</body></html>\r\n";
    // The conversion is done once, on the finished page, so the pieces above must all still be
    // UTF-8. Converting a title earlier would encode it twice.
    return ag::Utf8ToCp1251(page);
}

// The count is text, not a number, so that tests can also declare values no int can hold or put a
// space in front of the digits.
std::string CountLine(const std::string& count) {
    return "<td class=\"info\"><div class=\"photoname\">" + count + " фото</div></td>";
}

// All members are public because the failure cases arrange a test through a reference to this
// fixture, from lambdas that are not members of it.
class LegacyJobTest : public ::testing::Test {
public:
    void SetUp() override {
        // A fatal failure here makes the framework skip the test body, so no job runs with
        // unusable folders.
        ASSERT_TRUE(dir.isValid());
        // TMPDIR already names this folder, but nothing has created it yet; the job's page files
        // are looked for in it.
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(pageFolder)));
        // The destination folder is named but not created, so by default a job starts without one.
        // Tests that need a file from an earlier job create the folder themselves.
        folder = dir.path().toStdString() + "/photos";
        window.folder = folder; // no final "/": the job adds it
        // The extra "&sort=2" must not reach the server: the job is expected to keep only the
        // album number and build its own addresses from it.
        window.album = server.Base() + "/album.php?id=1234&sort=2";
        siteBase = server.Base();
    }

    /// Serves album `id`: the first page and pages 1.. at `perPage` photos a page, each
    /// declaring `count`, and every photo at its target.
    void ServeAlbum(const std::string& id, const std::string& count, int perPage,
                    const std::vector<Photo>& photos) {
        // Rounds up, so 57 photos at 20 a page give (57 + 19) / 20 = 3 pages. At least one page is
        // served even without photos, and a perPage of 0 is handled apart because it would divide
        // by zero.
        const int pages =
            perPage > 0 ? std::max<int>(1, (int(photos.size()) + perPage - 1) / perPage) : 1;
        for (int n = 1; n <= pages; ++n) {
            // Both ends are limited to the list's size, since an iterator past the end would be
            // invalid. For page 3 of 57 photos at 20 a page the range is 40 to 57 instead of 40 to
            // 60.
            const auto from =
                photos.begin() + std::min<std::size_t>((n - 1) * perPage, photos.size());
            const auto to = photos.begin() + std::min<std::size_t>(n * perPage, photos.size());
            const std::string page = AlbumPage(CountLine(count), {from, to});
            // Page 1 is served under two addresses because the job asks for it twice: first
            // without a pager, to learn the count and the photos per page, then as pager=1 when it
            // scans the pages.
            if (n == 1)
                server.Add("/album.php?id=" + id, Reply::Ok(page));
            server.Add("/album.php?id=" + id + "&pager=" + std::to_string(n),
                       Reply::Ok(page, LoopbackServer::Framing::Close));
        }
        // Tests that need a broken, slow or failing photo add another reply for the same target
        // after this call, and rely on the later one being used.
        for (const Photo& photo : photos)
            if (!photo.target.empty())
                server.Add(photo.target, Reply::Ok(photo.body));
    }

    // Serves no pager address, so it suits albums whose job must end on the first page. A job that
    // went on scanning would show up as a further request.
    void ServeFirstPage(const std::string& page) {
        server.Add("/album.php?id=1234", Reply::Ok(page));
    }

    // The job is built at the call, so changes a test makes to window, http or siteBase beforehand
    // take effect. It is destroyed before this returns or throws, so checks for leftover page
    // files see the state after its cleanup.
    ag::JobResult Run() {
        legacy::LegacyAlbumJob job(window, http, siteBase);
        return job.Run();
    }

    std::string File(const std::string& name) const { return folder + "/" + name; }

    /// Names of the files in the destination folder (hidden ones included), sorted.
    std::vector<std::string> FolderEntries() const { return agtest::FileNames(folder); }

    /// The page files there are now: those in the test's own temporary folder.
    std::vector<std::string> PageFiles() const {
        std::vector<std::string> paths;
        for (const std::string& name : agtest::FileNames(pageFolder))
            paths.push_back(pageFolder + "/" + name);
        return paths;
    }

    /// How often `target` was requested.
    int Requested(const std::string& target) const { return server.TimesRequested(target); }

    // The button must offer a new download again however the job ended, so this is checked after
    // normal ends, stops and exceptions alike.
    void ExpectIdle() const {
        EXPECT_EQ(window.caption, "Скачать");
        EXPECT_EQ(window.handler, Handler::Download);
    }

    // The order of these members matters: pageFolder is built from dir and tmpdir from pageFolder,
    // and members are initialised in the order they are declared. Moving one above its source
    // would read an object that does not exist yet.
    QTemporaryDir dir;
    /// The temporary folder of the job's page files.
    std::string pageFolder = dir.path().toStdString() + "/tmp";
    agtest::ScopedVariable tmpdir{"TMPDIR", pageFolder};
    LoopbackServer server;
    legacy::Http10Client http;
    agtest::FakeWindow window;
    std::string folder;
    std::string siteBase;
};

// --- Whole jobs -------------------------------------------------------------------------

struct AlbumCase {
    const char* name;
    std::string albumQuery; ///< what follows "/album.php" in the album text
    std::string id;         ///< the album number the job must request
    // The count the pages claim, which may be above or below what they hold.
    int declared;
    int perPage;
    int onSite; ///< photos the pages hold
    int pages;  ///< pages the job must scan
    int stored; ///< photos the job must store
};

// The test framework finds this overload by argument type and prints the case's name in its output
// instead of the raw bytes of the struct.
void PrintTo(const AlbumCase& c, std::ostream* os) {
    *os << c.name;
}

class AlbumJobs : public LegacyJobTest, public ::testing::WithParamInterface<AlbumCase> {};

TEST_P(AlbumJobs, ScanEveryPageThenStoreEveryPairedPhoto) {
    const AlbumCase& c = GetParam();
    window.album = server.Base() + "/album.php" + c.albumQuery;
    ServeAlbum(c.id, ag::IntToStr(c.declared), c.perPage, NumberedPhotos(c.onSite));

    const ag::JobResult result = Run();

    // Expected requests and texts are built side by side, since each request has its own status
    // text. The case of 57 photos at 20 a page gives 1 + 3 + 57 = 61 requests and 62 texts, the
    // last being the final status, which has no request.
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

    // Comparing the full list fixes the order too: all pages come before the first photo, and no
    // request may be repeated or added.
    EXPECT_EQ(server.Targets(), targets);
    EXPECT_EQ(window.statusAtPump, statuses) << "each status text is followed by one pump";
    // The bar is given a new maximum for each phase, first the pages and then the photos. Both are
    // set even when they are 0.
    EXPECT_EQ(window.maxima, (std::vector<int>{c.pages, c.stored}));
    EXPECT_EQ(window.position, c.stored);
    EXPECT_EQ(result.end, ag::JobResult::End::Done);
    EXPECT_EQ(result.downloaded, c.stored);
    EXPECT_EQ(window.folder, folder + "/");
    ExpectIdle();

    ASSERT_EQ(FolderEntries().size(), std::size_t(c.stored));
    // Title and body carry the same number, so a shift between image lines and title lines would
    // show here even with the right number of files.
    for (int k = 1; k <= c.stored; ++k)
        EXPECT_EQ(ReadFile(File("Фото " + std::to_string(k) + ".jpg")),
                  "jpeg bytes of photo " + std::to_string(k));
}

// The declared count decides both the pages scanned and the upper limit of photos. With 5 declared
// and 20 on the page, one page is read and 5 photos are stored; with 25 declared and 22 present,
// two pages are read and 22 stored. A declared 0 requests the first page alone, although 20 photos
// stand on it. Without an album number the request goes out with an empty id.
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
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LegacyJobTest, PageFileIsPrivateAndRemovedAfterTheJob) {
    ServeAlbum("1234", "2", 2, NumberedPhotos(2));
    std::string pageFile;
    // The page file exists only while the job runs, so it has to be looked at from inside a pump.
    // A failed ASSERT in the lambda leaves only the lambda, and the path then stays empty.
    window.OnPump = [&](int, agtest::FakeWindow& w) {
        if (w.status == ag::texts::PageStatus(1, 1)) {
            const std::vector<std::string> pageFiles = PageFiles();
            ASSERT_EQ(pageFiles.size(), 1u);
            pageFile = pageFiles[0];
            EXPECT_TRUE(ag::FileExists(pageFile));
        }
    };
    Run();
    // Also catches a hook that never met its status text, in which case the next check would pass
    // for an empty path and prove nothing.
    ASSERT_FALSE(pageFile.empty());
    EXPECT_FALSE(ag::FileExists(pageFile));
    // A search limited to position 0 tests whether the path begins with the temporary folder.
    EXPECT_EQ(pageFile.rfind(QDir::tempPath().toStdString() + "/", 0), 0u) << pageFile;
}

// --- Photos -----------------------------------------------------------------------------

TEST_F(LegacyJobTest, EqualTitlesKeepEveryPhotoUnderAlbumgrabsNames) {
    // The titles and names of albumgrab's own table: the first of a title keeps it as it is,
    // a later one is numbered, letter case ignored (Cyrillic too).
    const std::vector<std::pair<std::string, std::string>> titlesAndNames = {
        {"Sea", "Sea"},           {"Sea", "Sea1"},          {"Sea", "Sea2"},  {"Sea 5", "Sea 5"},
        {"Sea 5", "Sea6"},        {"2006", "2006"},         {"2006", "2007"}, {"sea", "sea3"},
        {"IMG_0001", "IMG_0001"}, {"IMG_0001", "IMG_0002"}, {"Море", "Море"}, {"МОРЕ", "МОРЕ1"},
    };
    auto photos = NumberedPhotos(static_cast<int>(titlesAndNames.size()));
    for (std::size_t k = 0; k < photos.size(); ++k)
        photos[k].title = titlesAndNames[k].first;
    // Five photos a page spread the 12 titles over three pages. "sea" is the eighth photo, on page
    // 2, and becomes "sea3" only if the names given to the three "Sea" photos on page 1 are still
    // remembered.
    ServeAlbum("1234", ag::IntToStr(static_cast<int>(photos.size())), 5, photos);

    EXPECT_EQ(Run().downloaded, static_cast<int>(photos.size()));

    std::vector<std::string> expected;
    for (std::size_t k = 0; k < photos.size(); ++k) {
        const std::string file = titlesAndNames[k].second + ".jpg";
        expected.push_back(file);
        EXPECT_EQ(ReadFile(File(file)), photos[k].body) << file;
    }
    // The folder listing is sorted, so the expected names must be as well before the two can be
    // compared.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderEntries(), expected) << "no photo replaced another";
}

TEST_F(LegacyJobTest, TitleOfAFileAlreadyThereKeepsItsPlainNameAndReplacesIt) {
    auto photos = NumberedPhotos(2);
    photos[0].title = photos[1].title = "Дубль";
    ServeAlbum("1234", "2", 2, photos);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    // Only names given within the same job count as taken. The first "Дубль" therefore replaces
    // this file, and just the second one is numbered.
    WriteFile(File("Дубль.jpg"), "from an earlier job");

    EXPECT_EQ(Run().downloaded, 2);

    EXPECT_EQ(ReadFile(File("Дубль.jpg")), "jpeg bytes of photo 1");
    EXPECT_EQ(ReadFile(File("Дубль1.jpg")), "jpeg bytes of photo 2");
}

TEST_F(LegacyJobTest, ExistingFileIsOverwritten) {
    ServeAlbum("1234", "1", 1, NumberedPhotos(1));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    // Far longer than the new photo, so that writing over the start without shortening the file
    // would leave a tail and fail the comparison.
    WriteFile(File("Фото 1.jpg"), std::string(100000, 'o'));
    EXPECT_EQ(Run().downloaded, 1);
    EXPECT_EQ(ReadFile(File("Фото 1.jpg")), "jpeg bytes of photo 1");
}

TEST_F(LegacyJobTest, TitleWithSeparatorsStaysInTheFolder) {
    auto photos = NumberedPhotos(1);
    // Both leading dots, the backslash, the slash and the colon each become an underscore, giving
    // "___" + "a_b_c" and no path to another folder.
    photos[0].title = "..\\a/b:c";
    ServeAlbum("1234", "1", 1, photos);
    Run();
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"___a_b_c.jpg"}));
}

TEST_F(LegacyJobTest, PhotoAnsweredWithAnErrorIsNotStoredNorCounted) {
    auto photos = NumberedPhotos(3);
    ServeAlbum("1234", "3", 3, photos);
    // An error status is an answer, not a failed request: the job records the photo as failed,
    // leaves the old file alone and carries on with the next one.
    server.Add(photos[1].target, Reply::Status(404, "Not Found", "<h1>Not Found</h1>"));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    WriteFile(File("Фото 2.jpg"), "the photo from last time");

    const ag::JobResult result = Run();

    EXPECT_EQ(result.downloaded, 2);
    EXPECT_EQ(result.end, ag::JobResult::End::Done);
    EXPECT_EQ(window.status, "Готово. Скачано 2 изображений");
    EXPECT_EQ(ReadFile(File("Фото 2.jpg")), "the photo from last time");
    EXPECT_EQ(ReadFile(File("Фото 3.jpg")), "jpeg bytes of photo 3") << "the job goes on";
    EXPECT_EQ(FolderEntries(),
              (std::vector<std::string>{"Фото 1.jpg", "Фото 2.jpg", "Фото 3.jpg"}));
    EXPECT_EQ(window.position, 3) << "the failed photo's step still moves the bar";
    ASSERT_EQ(window.failed.size(), 1u);
    // Counted from 1 in download order, as in the status text, so photos[1] is reported as 2.
    EXPECT_EQ(window.failed[0].number, 2);
    EXPECT_EQ(window.failed[0].fileName, "Фото 2.jpg");
    EXPECT_EQ(window.failed[0].reason, "HTTP 404");
    EXPECT_EQ(window.failed[0].address, photos[1].target) << "as the page gives it";
    EXPECT_TRUE(window.notFound.empty());
}

TEST_F(LegacyJobTest, FailedPhotoRequestEndsTheJobAndLeavesTheOldFile) {
    auto photos = NumberedPhotos(3);
    ServeAlbum("1234", "3", 3, photos);
    Reply broken = Reply::Ok(std::string(50000, 'j'));
    // Cutting a 50,000 byte reply after 20,000 bytes makes the request itself fail. Unlike an
    // error status, this leaves the job as an exception, and photo 3 is never asked for.
    broken.dropAfter = 20000;
    server.Add(photos[1].target, broken);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    WriteFile(File("Фото 2.jpg"), "the photo from last time");

    EXPECT_THROW(Run(), legacy::EHttpRequestError);

    EXPECT_EQ(ReadFile(File("Фото 2.jpg")), "the photo from last time");
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"Фото 1.jpg", "Фото 2.jpg"}))
        << "no partial photo is left behind";
    EXPECT_EQ(Requested(photos[2].target), 0);
    EXPECT_EQ(window.status, ag::texts::PhotoStatus(2, 3)) << "no final status";
    ExpectIdle();
}

struct EmptyAddressCase {
    const char* name;
    std::string imageLine;
};

void PrintTo(const EmptyAddressCase& c, std::ostream* os) {
    *os << c.name;
}

class EmptyPhotoAddress : public LegacyJobTest,
                          public ::testing::WithParamInterface<EmptyAddressCase> {};

TEST_P(EmptyPhotoAddress, EndsTheJobAtThatPhotoAndKeepsThoseBefore) {
    auto photos = NumberedPhotos(3);
    // The replacement still begins with the image link, so it is counted and paired with its
    // title. Only the address taken from it is empty, which is why the job gets as far as photo 2
    // before it ends.
    photos[1].imageLine = GetParam().imageLine;
    ServeAlbum("1234", "3", 3, photos);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    WriteFile(File("Фото 2.jpg"), "the photo from last time");

    // The message is the component's own refusal of an empty address.
    std::string refusal;
    // The expected message is taken from the component at run time, so this test does not depend
    // on its wording.
    try {
        legacytest::BodyFileClient component;
        // The name lies in the destination folder, so the listing at the end also shows that a
        // refused request leaves no file.
        component.Body = File("never.jpg");
        component.Get("");
    } catch (const legacy::EHttpRequestError& e) {
        refusal = e.what();
    }
    ASSERT_FALSE(refusal.empty()) << "the component takes an empty address";

    try {
        Run();
        // Records the failure without leaving the test, so the checks on files and window below
        // still run.
        ADD_FAILURE() << "the job ran through";
    } catch (const legacy::EHttpRequestError& e) {
        EXPECT_EQ(std::string(e.what()), refusal);
    }

    EXPECT_EQ(ReadFile(File("Фото 1.jpg")), "jpeg bytes of photo 1");
    EXPECT_EQ(ReadFile(File("Фото 2.jpg")), "the photo from last time");
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"Фото 1.jpg", "Фото 2.jpg"}));
    EXPECT_EQ(Requested(photos[2].target), 0);
    EXPECT_EQ(window.status, ag::texts::PhotoStatus(2, 3)) << "no final status";
    ExpectIdle();
}

// Three ways to an empty address: the source is "/thumbnail" and nothing remains once that is
// removed, there is no source at all, or its closing quote is missing.
INSTANTIATE_TEST_SUITE_P(
    Legacy, EmptyPhotoAddress,
    ::testing::Values(
        EmptyAddressCase{"ThumbnailAlone",
                         "<a href=\"/image.php?id=2\"><img src=\"/thumbnail\" alt=\"\"></a>"},
        EmptyAddressCase{"NoSourceMarker", "<a href=\"/image.php?id=2\"><img alt=\"x\"></a>"},
        EmptyAddressCase{"NoClosingQuote", "<a href=\"/image.php?id=2\"><img src=\"/thumbnail/2"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first page lists one photo, so the declared count would mean 2147483647 pages; page 1
// lists 100,000. The job takes those, says so once, asks for no page 2, and goes on to the
// photos (stopped at the first).
TEST_F(LegacyJobTest, AlbumPastTheCeilingTakesTheFirst100000AndAsksForNoLaterPage) {
    // One photo more than the ceiling, so a page 2 really is served. That it is not requested is
    // then the job's decision and not a lack of pages.
    const std::vector<Photo> photos = NumberedPhotos(100001);
    ServeAlbum("1234", "2147483647", 100000, photos);
    // Replaces the first page by one with a single photo, which makes the job work with one photo
    // a page. The page named by pager=1 keeps its 100,000.
    server.Add("/album.php?id=1234",
               Reply::Ok(AlbumPage(CountLine("2147483647"), {photos.front()})));
    // The stop comes with the first photo's status, before its request. That photo is still
    // fetched, and the other 99,999 are not.
    window.OnPump = [](int, agtest::FakeWindow& w) {
        if (w.status == ag::texts::PhotoStatus(1, 100000))
            w.Click();
    };
    const ag::JobResult result = Run();
    EXPECT_EQ(result.end, ag::JobResult::End::Cancelled);
    EXPECT_EQ(window.pastCeiling, (std::vector<std::pair<int, int>>{{2147483647, 100000}}));
    EXPECT_EQ(window.maxima, (std::vector<int>{100000, 100000}));
    EXPECT_EQ(server.Targets(),
              (std::vector<std::string>{"/album.php?id=1234", "/album.php?id=1234&pager=1",
                                        "/photos/1.jpg"}));
    EXPECT_TRUE(window.notFound.empty());
}

TEST_F(LegacyJobTest, PhotosBeyondTheShorterListAreNotRequested) {
    auto photos = NumberedPhotos(3);
    photos[2].hasTitleLine = false;
    ServeAlbum("1234", "3", 3, photos);

    EXPECT_EQ(Run().downloaded, 2);

    EXPECT_EQ(window.maxima, (std::vector<int>{1, 2}));
    EXPECT_EQ(Requested(photos[2].target), 0);
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"Фото 1.jpg", "Фото 2.jpg"}));
    // The pair holds the 3 photos declared and the 2 that could be paired. A photo without a
    // partner is reported here and not as failed.
    EXPECT_EQ(window.notFound, (std::vector<std::pair<int, int>>{{3, 2}}));
    EXPECT_TRUE(window.failed.empty());
}

// --- Stop requests
// ----------------------------------------------------------------------

TEST_F(LegacyJobTest, StopDuringPageTwoOfFiveRequestsNoPhoto) {
    // Ten photos at two a page make five pages, so the stop on page 2 leaves three unread.
    ServeAlbum("1234", "10", 2, NumberedPhotos(10));
    std::string pageFile;
    window.OnPump = [&](int, agtest::FakeWindow& w) {
        if (w.status == ag::texts::PageStatus(2, 5)) {
            const std::vector<std::string> pageFiles = PageFiles();
            ASSERT_EQ(pageFiles.size(), 1u);
            pageFile = pageFiles[0];
            w.Click();
        }
    };

    const ag::JobResult result = Run();

    EXPECT_EQ(server.Targets(),
              (std::vector<std::string>{"/album.php?id=1234", "/album.php?id=1234&pager=1",
                                        "/album.php?id=1234&pager=2"}));
    EXPECT_EQ(result.end, ag::JobResult::End::Cancelled);
    EXPECT_EQ(result.downloaded, 0);
    EXPECT_EQ(window.status, "Отменено! Скачано 0 изображений");
    // Page 2 is still read after the click, so four photos are known when scanning stops. The bar
    // gets that 4 as its maximum although none of them is requested.
    EXPECT_EQ(window.maxima, (std::vector<int>{5, 4}));
    EXPECT_TRUE(FolderEntries().empty());
    EXPECT_FALSE(pageFile.empty());
    EXPECT_FALSE(ag::FileExists(pageFile));
    ExpectIdle();
}

TEST_F(LegacyJobTest, StopDuringTheThirdPhotoRequestLetsItFinish) {
    auto photos = NumberedPhotos(5);
    ServeAlbum("1234", "5", 5, photos);
    Reply slow = Reply::Ok(photos[2].body);
    // The delay keeps the request waiting long enough for its pump to run.
    slow.stall = 300ms;
    server.Add(photos[2].target, slow);
    // The click comes from the request's own pump, while the
    // third photo is on its way.
    bool clickedDuringRequest = false;
    http.SetPump([&] {
        // The pump can run several times during one request; the flag limits the test to a single
        // click.
        if (!clickedDuringRequest && window.status == ag::texts::PhotoStatus(3, 5)) {
            window.Click();
            clickedDuringRequest = true;
        }
    });

    const ag::JobResult result = Run();

    EXPECT_TRUE(clickedDuringRequest);
    EXPECT_EQ(result.end, ag::JobResult::End::Cancelled);
    // The photo under way when the click came is finished and counted; the stop takes effect
    // before the fourth.
    EXPECT_EQ(result.downloaded, 3);
    EXPECT_EQ(window.status, "Отменено! Скачано 3 изображений");
    EXPECT_EQ(ReadFile(File("Фото 3.jpg")), photos[2].body);
    EXPECT_EQ(Requested(photos[3].target), 0);
    EXPECT_EQ(FolderEntries().size(), 3u);
    ExpectIdle();
}

// Not derived from std::exception, so cleanup that hangs on catching that type would be passed by.
struct Interrupt {};

TEST_F(LegacyJobTest, ExceptionFromTheRequestPumpEndsTheJobCleanly) {
    auto photos = NumberedPhotos(3);
    ServeAlbum("1234", "3", 3, photos);
    Reply slow = Reply::Ok(photos[1].body);
    slow.stall = 2s;
    server.Add(photos[1].target, slow);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    WriteFile(File("Фото 2.jpg"), "the photo from last time");
    http.SetPump([&] {
        // Thrown through the HTTP client in the middle of a request, so both the client and the
        // job have to release what they hold while the stack unwinds.
        if (window.status == ag::texts::PhotoStatus(2, 3))
            throw Interrupt{};
    });

    EXPECT_THROW(Run(), Interrupt);

    EXPECT_EQ(ReadFile(File("Фото 2.jpg")), "the photo from last time");
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"Фото 1.jpg", "Фото 2.jpg"}));
    ExpectIdle();
}

// --- Albums that give nothing to download
// ------------------------------------------------

struct EmptyAlbumCase {
    const char* name;
    // Already in Windows-1251, as it goes to the server unchanged.
    std::string firstPage;
    ag::JobResult::End end;
    std::string message;
};

void PrintTo(const EmptyAlbumCase& c, std::ostream* os) {
    *os << c.name;
}

class EmptyAlbumEnds : public LegacyJobTest,
                       public ::testing::WithParamInterface<EmptyAlbumCase> {};

TEST_P(EmptyAlbumEnds, WithTheLegacyTextNoFinalStatusAndTheWindowIdle) {
    const EmptyAlbumCase& c = GetParam();
    ServeFirstPage(c.firstPage);
    const ag::JobResult result = Run();
    EXPECT_EQ(result.end, c.end);
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(result.downloaded, 0);
    // The reason to stop is found on the first page, so not even pager=1 is requested.
    EXPECT_EQ(int(server.Requests().size()), 1);
    EXPECT_EQ(window.status, ag::texts::kGettingAlbumInfo);
    EXPECT_FALSE(window.cancel);
    ExpectIdle();
    EXPECT_TRUE(PageFiles().empty()) << "the page file is removed";
}

// The first page has image lines but no count marker, the second a count of 5 but no image line to
// tell how many photos make a page. A declared 0 without image lines is a different matter and
// ends as Done.
INSTANTIATE_TEST_SUITE_P(
    Legacy, EmptyAlbumEnds,
    ::testing::Values(
        EmptyAlbumCase{"NoCountMarker", AlbumPage("<div>57 фото</div>", NumberedPhotos(3)),
                       ag::JobResult::End::NoPhotoCount, ag::texts::kLegacyNoPhotoCount},
        EmptyAlbumCase{"CountButNoImageLine", AlbumPage(CountLine("5"), {}),
                       ag::JobResult::End::NoPhotoLinks, ag::texts::kLegacyNoImageLines}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Failures that end the job
// ----------------------------------------------------------

struct FailureCase {
    const char* name;
    // The cases are created before any fixture exists, so the setup is stored as a function and
    // applied inside the test.
    std::function<void(LegacyJobTest&)> arrange;
    std::function<bool(const std::exception&)> isExpected;
    const char* expectedType;
    int requests; ///< requests made before the failure
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// Casting a pointer gives null for another type instead of throwing. Types derived from E are
// accepted too.
template <typename E> std::function<bool(const std::exception&)> Is() {
    return [](const std::exception& e) { return dynamic_cast<const E*>(&e) != nullptr; };
}

class JobFailures : public LegacyJobTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(JobFailures, EndWithoutFinalStatusAndLeaveTheWindowIdle) {
    const FailureCase& c = GetParam();
    c.arrange(*this);
    try {
        Run();
        FAIL() << "expected " << c.expectedType;
    } catch (const std::exception& e) {
        EXPECT_TRUE(c.isExpected(e)) << "expected " << c.expectedType << ", got: " << e.what();
        EXPECT_STRNE(e.what(), "");
    }
    // Separates failures found before any request from those met on the way.
    EXPECT_EQ(int(server.Requests().size()), c.requests);
    // The word occurs in both final texts, the one for a finished job and the one for a stopped
    // job, so one search rules out either.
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
                        // Digits must follow the marker directly. The space leaves an empty count
                        // text, which cannot be converted to a number.
                        t.ServeFirstPage(AlbumPage(CountLine(" 5"), NumberedPhotos(3)));
                    },
                    Is<ag::EConvertError>(), "EConvertError", 1},
        FailureCase{"CountBeyond32Bits",
                    [](LegacyJobTest& t) {
                        // This is 2 to the power of 32; keeping just its low 32 bits would turn it
                        // into 0 and make the album look empty.
                        t.ServeFirstPage(AlbumPage(CountLine("4294967296"), NumberedPhotos(3)));
                    },
                    Is<ag::EConvertError>(), "EConvertError", 1},
        FailureCase{"EmptyFolderText", [](LegacyJobTest& t) { t.window.folder = ""; },
                    Is<ag::EJobInputError>(), "EJobInputError", 0},
        FailureCase{"SiteUnreachable",
                    [](LegacyJobTest& t) {
                        // Only the site base is changed, while the album text still names the
                        // running server. That this server sees no request shows that addresses
                        // are built from the site base.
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
                        // Six photos at two a page make three pages. The first page, pager=1 and
                        // the broken pager=2 are the three requests expected, and page 3 is not
                        // reached.
                        t.server.Add("/album.php?id=1234&pager=2", broken);
                    },
                    Is<legacy::EHttpRequestError>(), "EHttpRequestError", 3}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
