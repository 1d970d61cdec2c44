// Whole download jobs started from the main window's Download button against a loopback
// copy of the site: what the window shows at each pump, Cancel and About during a job, a click
// queued before the job, an early end and a failure.

#include "tests/albumgrab/app/MainFormJobScene.h"
#include "tests/support/CaseName.h"

namespace mainformjobtest {
namespace {

TEST_F(MainFormJob, WholeJobShowsEachStepAtItsPumpAndStoresEveryPhoto) {
    Serve(kFivePhotos);

    ClickDownload();

    // One start pump, three for the pages, five for the photos and one for the result make ten.
    // The position is the number of steps already finished, so page 2 shows 1/3, and the maximum
    // changes from 3 to 5 when the photos begin. The button turns into Cancel after the first pump
    // and is still Cancel at the last.
    const std::vector<Pump> expected = {
        {kAlbumInfo, 0, 100, "Скачать", true},
        {"Получение информации: страница 1 из 3 ...", 0, 3, "Отменить", true},
        {"Получение информации: страница 2 из 3 ...", 1, 3, "Отменить", true},
        {"Получение информации: страница 3 из 3 ...", 2, 3, "Отменить", true},
        {"Скачивание: изображение 1 из 5 ...", 0, 5, "Отменить", true},
        {"Скачивание: изображение 2 из 5 ...", 1, 5, "Отменить", true},
        {"Скачивание: изображение 3 из 5 ...", 2, 5, "Отменить", true},
        {"Скачивание: изображение 4 из 5 ...", 3, 5, "Отменить", true},
        {"Скачивание: изображение 5 из 5 ...", 4, 5, "Отменить", true},
        {kReady, 5, 5, "Отменить", true},
    };
    EXPECT_EQ(pumps, expected);
    EXPECT_EQ(MainForm->StatusLabel->Caption(), kReady);
    // The caption goes back after the final pump, which is why it is checked here apart from the
    // recorded ones.
    EXPECT_EQ(MainForm->DlButton->Caption(), "Скачать");
    // The job writes the folder back to the edit box with a closing slash.
    EXPECT_EQ(MainForm->mFolderEdit->Text(), Folder() + "/");
    EXPECT_EQ(Files(), (std::vector<std::string>{"Горы.jpg", "Лес.jpg", "Море.jpg", "Поле.jpg",
                                                 "Река.jpg"}));
    // Reading one file back ties a title to its own photo: the first title must hold the body of
    // photo 101, which the number of files alone would not show.
    QFile sea(QString::fromStdString(Folder() + "/Море.jpg"));
    ASSERT_TRUE(sea.open(QIODevice::ReadOnly));
    EXPECT_EQ(sea.readAll().toStdString(), Album::PhotoBody(0));
    EXPECT_TRUE(boxes_.boxes.empty()) << "a job that lost nothing shows no box";
}

// A photo that fails is noted and the job goes on, unlike a failed album page, which ends it (see
// FailureDuringJob). The box therefore carries a warning icon and the status still reports a
// finished job.
TEST_F(MainFormJob, LostPhotosAreCountedAndListedInAWarningBoxAfterTheFinalStatus) {
    // Five declared, four on the pages, and the second of them answered 404.
    const Album album{5, 2, {"Море", "Лес", "Горы", "Река"}};
    Serve(album);
    // This has to follow Serve, which gives the same target a good reply.
    server_.Add(Album::PhotoTarget(1), LoopbackServer::Reply::Status(404, "Not Found", "gone"));

    ClickDownload();

    EXPECT_EQ(MainForm->StatusLabel->Caption(), "Готово. Скачано 3 изображений");
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    const uitest::ShownBox& box = boxes_.boxes[0];
    EXPECT_EQ(box.title, "Albumgrab");
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The two losses have different causes: one of the five declared photos is on no page, and one
    // of the four found answers 404. That leaves 4 - 1 = 3 saved.
    EXPECT_EQ(box.text, "Сохранено 3, пропущено 0, не сохранено 2");
    EXPECT_EQ(box.detail, "В альбоме заявлено 5 изображений, на его страницах найдено 4: 1 не "
                          "скачать\n"
                          "Не сохранено изображение 2 (Лес.jpg): 404 Not Found; адрес: " +
                              server_.Base() + Album::PhotoTarget(1) + "\n");
    EXPECT_EQ(MainForm->DlButton->Caption(), "Скачать");

    // Skipped photos are counted apart; a job that skips and loses nothing shows no box.
    MainForm->CheckBox1->SetChecked(true);
    // The full album replaces the 404 and fills page 3. Three of its five files are on disk from
    // the first job and are skipped, so 5 - 3 = 2 are downloaded: the one that failed and the one
    // that was missing.
    Serve(kFivePhotos);
    ClickDownload();
    EXPECT_EQ(MainForm->StatusLabel->Caption(), "Готово. Скачано 2 изображений");
    // The count is still that of the first job, as the list of boxes is not cleared in between.
    EXPECT_EQ(boxes_.boxes.size(), 1u);
}

TEST_F(MainFormJob, AlbumAddressWithoutAHostIsShownInABoxBeforeAnyRequest) {
    Serve(kFivePhotos);
    // The second names no host either, though libcurl would read the server's for one.
    const std::string site = server_.Base().substr(std::string("http://").size());
    for (const std::string& album :
         std::vector<std::string>{"users/ivan/7/", "http:///" + site + "/users/ivan/7/"}) {
        // The closer keeps its boxes from one round to the next; clearing them lets index 0 mean
        // the box of this address.
        boxes_.boxes.clear();
        MainForm->AlbumEdit->SetText(album);

        ClickDownload();

        ASSERT_EQ(boxes_.boxes.size(), 1u) << album;
        EXPECT_EQ(boxes_.boxes[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(
            boxes_.boxes[0].text.starts_with("Ссылка на альбом должна быть адресом http://"))
            << boxes_.boxes[0].text;
        EXPECT_EQ(MainForm->StatusLabel->Caption(), "Ошибка: " + boxes_.boxes[0].text);
        // The server's record is not reset between rounds, so an empty list also covers the rounds
        // before.
        EXPECT_TRUE(server_.Targets().empty()) << album;
        EXPECT_FALSE(QDir(QString::fromStdString(Folder())).exists()) << "no folder was made";
    }

    // Blanks around an address are no part of it.
    MainForm->AlbumEdit->SetText("  " + server_.Base() + "/users/ivan/7/\t ");
    ClickDownload();
    EXPECT_EQ(MainForm->StatusLabel->Caption(), kReady);
    // Exactly one request shows that neither refused address reached the server earlier in this
    // test.
    EXPECT_EQ(Requests("/users/ivan/7/"), 1);
}

/// A window made while ALBUMGRAB_SITE_BASE names a mirror of the site.
class MainFormJobOnMirror : public MainFormJob {
protected:
    // SetUp calls this after construction is complete, so mirror_ is already built and has its
    // address, although it belongs to the derived class.
    std::string SiteBaseVariable() const override { return mirror_.Base(); }
    LoopbackServer mirror_;
};

// The album pages still come from server_, whose address is in the edit box, and just the photos
// move to the mirror. Both servers hold the photos but with different bodies, so the stored file
// tells which one was used.
TEST_F(MainFormJobOnMirror, PhotosComeFromTheSiteThatTheVariableNames) {
    Serve(kFivePhotos);
    for (int i = 0; i < 5; ++i)
        mirror_.Add(Album::PhotoTarget(i), LoopbackServer::Reply::Ok("MIRROR"));

    ClickDownload();

    EXPECT_EQ(MainForm->StatusLabel->Caption(), kReady);
    // This counts requests at server_ alone; the mirror keeps its own record.
    EXPECT_EQ(PhotoRequests(), 0);
    EXPECT_EQ(mirror_.TimesRequested(Album::PhotoTarget(4)), 1);
    QFile sea(QString::fromStdString(Folder() + "/Море.jpg"));
    ASSERT_TRUE(sea.open(QIODevice::ReadOnly));
    EXPECT_EQ(sea.readAll().toStdString(), "MIRROR");
}

TEST_F(MainFormJob, JobGoesThroughTheProxyThatTheEnvironmentNames) {
    Serve(kFivePhotos);
    const agtest::LoopbackRelay proxy;
    // The window already exists when the variable is set, so the job has to take up the proxy when
    // it runs and not when the window is made.
    const agtest::ScopedVariable variable("http_proxy", proxy.Base());
    ClickDownload();
    EXPECT_EQ(MainForm->StatusLabel->Caption(), kReady);
    EXPECT_EQ(Files(), (std::vector<std::string>{"Горы.jpg", "Лес.jpg", "Море.jpg", "Поле.jpg",
                                                 "Река.jpg"}));
    uitest::ExpectEveryRequestThroughProxy(proxy, server_);
}

// In these cases a photo that was requested is also stored, so photosRequested serves as the
// expected number of files too.
struct CancelCase {
    const char* name;
    int atPump;                // pump at which the clicks wait in the queue
    int clicks;                // clicks on the button at that pump
    bool clickAgainAtNextPump; // one more click at the following pump
    int photosRequested;       // photo requests the job made
    const char* finalStatus;
};

using agtest::PrintTo;

class CancelDuringJob : public MainFormJob, public testing::WithParamInterface<CancelCase> {};

// A click is taken while the pump runs, but the job acts on it after the current step. Extra
// clicks must be absorbed as repeated cancels: if one started another job, the request count and
// the final status would differ.
TEST_P(CancelDuringJob, StopsAfterTheStepUnderWayAndTheNextClickStartsAFullJob) {
    const CancelCase& c = GetParam();
    Serve(kFivePhotos);
    onPump = [&](int pump) {
        // The clicks are posted rather than made directly, so they wait in the queue until the
        // pump delivers them, as a user's would.
        if (pump == c.atPump)
            for (int i = 0; i < c.clicks; ++i)
                uitest::PostClick(MainForm->DlButton);
        // This click comes when the job is already stopping, and it must not count as a new start.
        if (pump == c.atPump + 1 && c.clickAgainAtNextPump)
            uitest::PostClick(MainForm->DlButton);
    };

    ClickDownload();

    EXPECT_EQ(MainForm->StatusLabel->Caption(), c.finalStatus);
    EXPECT_EQ(PhotoRequests(), c.photosRequested);
    EXPECT_EQ(static_cast<int>(Files().size()), c.photosRequested);
    EXPECT_EQ(MainForm->DlButton->Caption(), "Скачать");
    // The flag stays set after the job has ended. The full job below shows that a new start clears
    // it.
    EXPECT_TRUE(MainForm->CancelRequested());

    // ClickDownload numbers the pumps from 1 again, so the old hook would cancel the second job at
    // the same place.
    onPump = nullptr;
    ClickDownload();
    EXPECT_EQ(MainForm->StatusLabel->Caption(), kReady);
    // Photos stored before the cancel are fetched again, since CheckBox1 is not set here. After a
    // cancel during photo 2 the total is 2 + 5 = 7.
    EXPECT_EQ(PhotoRequests(), c.photosRequested + 5);
    EXPECT_EQ(Files().size(), 5u);
    EXPECT_TRUE(boxes_.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Job, CancelDuringJob,
    testing::Values(
        // Pump 6 is photo 2's: that photo is still stored.
        CancelCase{"OnceDuringPhoto2", 6, 1, false, 2, "Отменено! Скачано 2 изображений"},
        CancelCase{"SeveralTimesDuringPhoto2", 6, 3, true, 2, "Отменено! Скачано 2 изображений"},
        // Pump 3 is page 2's: the scan ends after it and no photo is tried.
        CancelCase{"DuringScan", 3, 1, false, 0, "Отменено! Скачано 0 изображений"},
        CancelCase{"SeveralTimesDuringScan", 3, 2, true, 0, "Отменено! Скачано 0 изображений"}),
    agtest::CaseName<CancelCase>);

TEST_F(MainFormJob, CancelDuringScanFetchesNoFurtherPage) {
    Serve(kFivePhotos);
    onPump = [&](int pump) {
        if (pump == 3)
            uitest::PostClick(MainForm->DlButton);
    };
    ClickDownload();
    // The cancel is taken at the pump before page 2 is requested, yet that page is still fetched;
    // the scan stops before page 3.
    EXPECT_EQ(Requests("/users/ivan/7/?page=2"), 1);
    EXPECT_EQ(Requests("/users/ivan/7/?page=3"), 0);
}

struct EmptyAlbumCase {
    const char* name;
    // Written as UTF-8 here and converted to Windows-1251 when it is served.
    std::string page;
    std::string message;
};

class EmptyAlbum : public MainFormJob, public testing::WithParamInterface<EmptyAlbumCase> {};

TEST_P(EmptyAlbum, EndsWithItsMessageInABoxAndLeavesTheWindowReady) {
    const EmptyAlbumCase& c = GetParam();
    // Just the bare album address gets a reply, as both cases must end on what the first page
    // holds.
    server_.Add("/users/ivan/7/", LoopbackServer::Reply::Ok(ag::Utf8ToCp1251(c.page)));

    ClickDownload();

    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].title, "Albumgrab");
    EXPECT_EQ(boxes_.boxes[0].text, c.message);
    EXPECT_EQ(boxes_.boxes[0].icon, QMessageBox::Critical);
    // The status line repeats the box's text behind a prefix, so the reason stays readable once
    // the box is closed.
    EXPECT_EQ(MainForm->StatusLabel->Caption(), "Ошибка: " + c.message);
    EXPECT_EQ(MainForm->FullProgressBar->Position(), 0);
    EXPECT_EQ(MainForm->DlButton->Caption(), "Скачать");
    EXPECT_EQ(PhotoRequests(), 0);

    // Serve replaces the bad first page at the same address. The same window must then complete a
    // job, which shows that the failure left no state behind.
    Serve(kFivePhotos);
    ClickDownload();
    EXPECT_EQ(MainForm->StatusLabel->Caption(), kReady);
    EXPECT_EQ(Files().size(), 5u);
    // Still the one box of the failed job: the good one added none.
    EXPECT_EQ(boxes_.boxes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Job, EmptyAlbum,
    testing::Values(EmptyAlbumCase{"NoPhotoCount", "<html>no album here</html>",
                                   "На странице альбома не найдено число фотографий: скачивать "
                                   "нечего. Проверьте ссылку на альбом."},
                    EmptyAlbumCase{"NoPhotoLink",
                                   "<div class=\"photoname\">\n  5 фото</div>\n<table></table>",
                                   "На странице альбома не найдено ни одной ссылки на "
                                   "фотографию: скачивать нечего."}),
    agtest::CaseName<EmptyAlbumCase>);

struct FailureCase {
    const char* name;
    std::string failingTarget;
    const char* statusLeft;
    // Position the bar keeps after the failure, equal to the pages finished by then.
    int positionLeft;
};

class FailureDuringJob : public MainFormJob, public testing::WithParamInterface<FailureCase> {};

// A 404 on an album page ends the job before the first photo request, because photos are fetched
// after the scan of the pages is complete.
TEST_P(FailureDuringJob, IsShownInABoxCaptionedWithTheTitleAndTheButtonStartsANewJob) {
    const FailureCase& c = GetParam();
    Serve(kFivePhotos);
    server_.Add(c.failingTarget, LoopbackServer::Reply::Status(404, "Not Found", "gone"));

    ClickDownload();

    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].title, "Albumgrab");
    EXPECT_NE(boxes_.boxes[0].text.find("404"), std::string::npos) << boxes_.boxes[0].text;
    EXPECT_EQ(boxes_.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(MainForm->StatusLabel->Caption(), c.statusLeft);
    EXPECT_EQ(MainForm->FullProgressBar->Position(), c.positionLeft);
    EXPECT_EQ(MainForm->DlButton->Caption(), "Скачать");
    EXPECT_EQ(PhotoRequests(), 0);

    // Serving the album again overwrites the 404, so the retry from the same button can succeed.
    Serve(kFivePhotos);
    ClickDownload();
    EXPECT_EQ(MainForm->StatusLabel->Caption(), kReady);
    EXPECT_EQ(Files().size(), 5u);
    EXPECT_EQ(boxes_.boxes.size(), 1u);
}

// The first case fails before any page is counted and leaves the bar at 0. The second has finished
// page 1 of 3 and leaves it at 1.
INSTANTIATE_TEST_SUITE_P(
    Job, FailureDuringJob,
    testing::Values(FailureCase{"AlbumPage", "/users/ivan/7/", "Ошибка: 404 Not Found", 0},
                    FailureCase{"SecondPage", "/users/ivan/7/?page=2", "Ошибка: 404 Not Found", 1}),
    agtest::CaseName<FailureCase>);

TEST_F(MainFormJob, FolderUnderAFileIsShownInABoxBeforeAnyRequest) {
    Serve(kFivePhotos);
    const std::string file = folder_.filePath(QStringLiteral("file")).toStdString();
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement. A folder cannot be made beneath a plain file, so the job must fail while
    // preparing its destination.
    QFile(QString::fromStdString(file)).open(QIODevice::WriteOnly);
    MainForm->mFolderEdit->SetText(file + "/album");

    ClickDownload();

    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].title, "Albumgrab");
    // The message names the folder in the form the job uses, with the closing slash added.
    EXPECT_NE(boxes_.boxes[0].text.find(file + "/album/"), std::string::npos)
        << boxes_.boxes[0].text;
    EXPECT_EQ(boxes_.boxes[0].icon, QMessageBox::Critical);
    // The text after << is evaluated just when the check fails, so index 0 is read from a list
    // that is not empty.
    EXPECT_TRUE(server_.Targets().empty()) << "the site was asked for " << server_.Targets()[0];
    EXPECT_EQ(MainForm->StatusLabel->Caption(), "Ошибка: " + boxes_.boxes[0].text);
    EXPECT_EQ(MainForm->DlButton->Caption(), "Скачать");
}

TEST_F(MainFormJob, FolderTextFromTheHomeFolderIsShownExpandedAndFilled) {
    Serve(kFivePhotos);
    const QByteArray savedHome = qgetenv("HOME");
    // With HOME at the temporary folder, "~/album" expands to the path that Folder() returns, so
    // Files() looks in the right place.
    qputenv("HOME", folder_.path().toUtf8());
    MainForm->mFolderEdit->SetText("~/album");

    ClickDownload();
    // Restored before the checks, so that nothing after the job depends on the changed home
    // folder.
    qputenv("HOME", savedHome);

    EXPECT_TRUE(boxes_.boxes.empty());
    EXPECT_EQ(MainForm->mFolderEdit->Text(), Folder() + "/");
    EXPECT_EQ(MainForm->StatusLabel->Caption(), kReady);
    EXPECT_EQ(Files().size(), 5u);
}

// At the start pump the button still reads as Download, so the queued click starts a second job
// instead of cancelling the first. Later in the job the same click would be a cancel.
TEST_F(MainFormJob, ClickQueuedBeforeTheStartRunsANestedJobAtTheStartPump) {
    Serve(kFivePhotos);
    uitest::PostClick(MainForm->DlButton);

    ClickDownload();

    EXPECT_EQ(Requests("/users/ivan/7/"), 2);
    EXPECT_EQ(PhotoRequests(), 10);
    const std::vector<std::string> statuses = PumpStatuses();
    // The outer job pumps once, the nested job ten times (indices 1 to 10), and the outer job nine
    // times more (11 to 19): 1 + 10 + 9 = 20.
    ASSERT_EQ(statuses.size(), 20u);
    // The outer job's start pump runs the whole nested job, then the outer job goes on.
    EXPECT_EQ(statuses[0], kAlbumInfo);
    EXPECT_EQ(statuses[1], kAlbumInfo);
    EXPECT_EQ(statuses[10], kReady);
    EXPECT_EQ(statuses[11], "Получение информации: страница 1 из 3 ...");
    EXPECT_EQ(statuses[19], kReady);
    EXPECT_EQ(MainForm->DlButton->Caption(), "Скачать");
    // Both jobs write the same five names, so ten photo requests still leave five files.
    EXPECT_EQ(Files().size(), 5u);
}

TEST_F(MainFormJob, AboutDuringAJobHoldsTheJobUntilTheBoxIsClosed) {
    Serve(kFivePhotos);
    int requestsWhenShown = -1;
    int requestsWhenClosing = -1;
    std::string statusWhenShown;
    onPump = [&](int pump) {
        if (pump == 5) // photo 1
            uitest::PostClick(MainForm->AboutButton);
    };
    // The box is modal and runs inside the job's pump, so the job cannot continue until it closes.
    // This watcher acts from within that wait and is created before the click that starts the job.
    uitest::WhenTrue shown([] { return AboutBox->isVisible() && AboutBox->Modal(); },
                           [&] {
                               requestsWhenShown = static_cast<int>(server_.Targets().size());
                               statusWhenShown = MainForm->StatusLabel->Caption();
                               // The main window takes no input meanwhile: this is no Cancel.
                               QTest::mouseClick(MainForm->windowHandle(), Qt::LeftButton, {},
                                                 MainForm->DlButton->geometry().center());
                               // Delivers the mouse click before the requests are counted again.
                               // Had the main window accepted it, the job would have been
                               // cancelled and the final status would not be the ready one.
                               QCoreApplication::processEvents();
                               requestsWhenClosing = static_cast<int>(server_.Targets().size());
                               // Closing the box lets the pump return, and the job goes on with
                               // photo 1.
                               AboutBox->Button1->Click();
                           });

    ClickDownload();

    // Both counters start at -1 and would compare equal if the watcher had not run, so this check
    // must stop the test first.
    ASSERT_TRUE(shown.Fired());
    EXPECT_EQ(statusWhenShown, "Скачивание: изображение 1 из 5 ...");
    EXPECT_EQ(requestsWhenClosing, requestsWhenShown);
    EXPECT_EQ(PhotoRequests(), 5);
    EXPECT_EQ(MainForm->StatusLabel->Caption(), kReady);
    // The usual ten pumps: the time in the box neither adds an entry nor drops one.
    EXPECT_EQ(pumps.size(), 10u);
    EXPECT_FALSE(AboutBox->isVisible());
}

} // namespace
} // namespace mainformjobtest
