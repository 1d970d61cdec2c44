/*
 * Runs whole download jobs against a loopback server and checks what becomes of single photos: the
 * files left in the destination folder, the requests sent and what the fake window was told. A
 * test registers its album, puts its special reply, existing file or window hook in place, and
 * then calls Run, which returns the job's result or throws. The server's request log and the
 * window's records are read afterwards. The fixture's teardown adds a check of its own, that no
 * page file remains in the temporary folder.
 */
#include "tests/albumgrab/AlbumJobScene.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace albumjobtest;

TEST_F(AlbumJobTest, RedirectedPhotoStoresTheImageAloneWithTheRefererOnBothRequests) {
    ServeAlbum("2", Ids(2), Titles(2), 2);
    // This has to come after ServeAlbum, which has already given p1 a plain answer that the
    // redirect replaces.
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
    // The last request being for p3 shows that the job went on past the failed photo.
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
    // The stall keeps p2 unanswered while abandon turns true, so the job is interrupted inside a
    // transfer and not between two photos.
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
    const char* name;
    Reply reply;
};

using agtest::PrintTo;

class AlbumJobFailedPhoto : public AlbumJobTest,
                            public ::testing::WithParamInterface<FailedPhotoCase> {};

// The old file has the very name the photo would take, so writing a reply straight into it would
// lose the old content when the transfer breaks off. The one recorded failure also shows that the
// photo was tried and not passed over because its file was there.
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

// The cut at 5 falls well short of the 34-byte body, so the reply starts as a success and then
// breaks off.
Reply DroppedMidBody() {
    Reply reply = Reply::Ok("NEW PHOTO THAT NEVER ARRIVES WHOLE");
    reply.dropAfter = 5;
    return reply;
}

// The replies fail at different points: in the middle of a good body, at the status, and after a
// redirect whose target has nothing registered on the server.
INSTANTIATE_TEST_SUITE_P(
    Answers, AlbumJobFailedPhoto,
    ::testing::Values(FailedPhotoCase{"DroppedMidBody", DroppedMidBody()},
                      FailedPhotoCase{"ServerError",
                                      Reply::Status(500, "Internal Server Error", "error page")},
                      FailedPhotoCase{"RedirectToNowhere", Reply::Redirect(302, "/img/gone.jpg")}),
    agtest::CaseName<AlbumJobFailedPhoto::ParamType>);

class AlbumJobSkipOption : public AlbumJobTest,
                           public ::testing::WithParamInterface<agtest::Named<bool>> {};

// With the option on, p1 is not requested and counts as skipped, so downloaded is 1; with it off,
// p1 is fetched over the old file and downloaded is 2. The position ends at 2 both ways.
TEST_P(AlbumJobSkipOption, DecidesWhetherAPresentFileIsFetchedAgain) {
    const bool skip = GetParam().value;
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

INSTANTIATE_TEST_SUITE_P(Option, AlbumJobSkipOption,
                         ::testing::Values(agtest::Named<bool>{"NotTicked", false},
                                           agtest::Named<bool>{"Ticked", true}),
                         agtest::CaseName<AlbumJobSkipOption::ParamType>);

TEST_F(AlbumJobTest, TitlesWithPathsStayInsideTheFolder) {
    // The destination sits two levels below the temporary folder, so that "../.." would land
    // in a folder that the test can see.
    ASSERT_TRUE(fs::create_directory(Dest() + "/outer"));
    window.folder = Dest() + "/outer/photos";
    const std::vector<std::string> titles = {"..\\..\\evil", "../../evil", "sub/dir", ".."};
    ServeAlbum("4", Ids(4), titles, 4);
    const ag::JobResult result = Run();
    EXPECT_EQ(result.downloaded, 4);
    // Leading dots and both kinds of slash turn into "_", while the inner ".." stays. The first
    // two titles therefore both give "___.._evil", and the second gets a 1 at its end.
    EXPECT_EQ(EntryNames(Dest() + "/outer/photos"),
              Sorted({"___.._evil.jpg", "___.._evil1.jpg", "sub_dir.jpg", "__.jpg"}));
    EXPECT_EQ(EntryNames(Dest() + "/outer"), std::vector<std::string>{"photos"});
    EXPECT_EQ(EntryNames(Dest()), std::vector<std::string>{"outer"});
}

// With 3 rows a page, "Sea" and "sea" fall on different pages, so names must stay unique across
// the whole album. Case is ignored when comparing but kept in the name: "МОРЕ" clashes with "Море"
// and becomes "МОРЕ1". A title that already ends in a number has it raised, so the second "Фото7"
// becomes "Фото8".
TEST_F(AlbumJobTest, DuplicateAndCyrillicTitlesGiveUniqueNames) {
    const std::vector<std::string> titles = {"Море", "МОРЕ", "Sea", "sea", "Фото7", "Фото7"};
    ServeAlbum("6", Ids(6), titles, 3);
    const ag::JobResult result = Run();
    EXPECT_EQ(result.downloaded, 6);
    const std::vector<std::string> names = {"Море", "МОРЕ1", "Sea", "sea1", "Фото7", "Фото8"};
    for (std::size_t k = 0; k < names.size(); ++k)
        EXPECT_EQ(ReadFile(Folder() + names[k] + ".jpg"), PhotoBody(Ids(6)[k])) << names[k];
}

// Both runs use the fixture's one HttpClient, while the layout and the AlbumRun are made anew in
// each Run, so the Referer has to outlast the job that set it.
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
        // Reached only when Run returns normally; an exception of another type leaves the test
        // body, and GoogleTest reports it as a failure.
        ADD_FAILURE() << "the job ran with no folder";
    } catch (const ag::EJobInputError& error) {
        EXPECT_EQ(std::string(error.what()), texts::kEmptyFolder);
    }
    EXPECT_TRUE(server.Targets().empty());
    EXPECT_EQ(window.caption, texts::kDownload);
    EXPECT_EQ(window.handler, Handler::Download);
}

// The removal of the page file is checked in the fixture's TearDown, which counts the page files
// left in the temporary folder.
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
    // The edit is made when photo 2 is already shown as current, and photo 2 itself must land in
    // the new folder, so the job has to read the folder after showing that status, not once at its
    // start. Should the hook run again with the same status, it sets the same folder and changes
    // nothing.
    window.OnPump = [&](int, agtest::FakeWindow& w) {
        if (w.status == texts::PhotoStatus(2, 3))
            w.folder = other;
    };
    EXPECT_EQ(Run().downloaded, 3);
    EXPECT_EQ(EntryNames(Folder()), std::vector<std::string>{"Photo 1.jpg"});
    EXPECT_EQ(EntryNames(other), (std::vector<std::string>{"Photo 2.jpg", "Photo 3.jpg"}));
}

} // namespace
