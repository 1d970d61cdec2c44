// Whole download jobs started from the main window's Download button against a loopback
// copy of the site: what the window shows at each pump, Cancel, About and Exit during a job,
// a click queued before the job, an early end and a failure.

#include "albumgrab/Program.h"
#include "albumgrab/app/TAboutBox.h"
#include "albumgrab/app/TMainForm.h"
#include "common/core/Cp1251.h"
#include "common/core/SiteBase.h"
#include "common/ui/StopSignalWatch.h"
#include "common/ui/TApplication.h"
#include "tests/support/FolderListing.h"
#include "tests/support/LoopbackRelay.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScopedVariable.h"
#include "tests/ui/ProxyRoute.h"
#include "tests/ui/UiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using agtest::LoopbackServer;
using albumgrab::AboutBox;
using albumgrab::MainForm;

int gArgc = 1;
char gArg0[] = "albumgrab_window_tests";
char* gArgv[] = {gArg0, nullptr};

const char* const kReady = "Готово. Скачано 5 изображений";
const char* const kAlbumInfo = "Получение информации об альбоме...";

// What the window showed when the job pumped messages.
struct Pump {
    std::string status;
    int position;
    int max;
    std::string button;
    bool visible;

    bool operator==(const Pump&) const = default;
};

void PrintTo(const Pump& p, std::ostream* os) {
    *os << "{\"" << p.status << "\", " << p.position << "/" << p.max << ", \"" << p.button << "\", "
        << (p.visible ? "visible" : "hidden") << "}";
}

// An album of the current layout: user "ivan", album 7, served page by page in Windows-1251.
struct Album {
    int declared;
    int perPage;
    std::vector<std::string> titles; // one photo per title

    int Pages() const { return (declared + perPage - 1) / perPage; }

    std::string Page(int page) const {
        std::string html = "<html><body>\n<div class=\"photoname\">\n  " +
                           std::to_string(declared) + " фото</div>\n<table>\n";
        const int first = (page - 1) * perPage;
        const int last = std::min<int>(first + perPage, static_cast<int>(titles.size()));
        for (int i = first; i < last; ++i) {
            html += "<tr><td class=\"picture\"><a href=\"/users/ivan/7/" + std::to_string(101 + i) +
                    "/\"><img src=\"/thumb/" + std::to_string(101 + i) + ".jpg\"></a></td>\n";
            html += "<td class=\"middle2\"><div class=\"photoname\"> <b>" + titles[i] +
                    "</b></div></td></tr>\n";
        }
        return ag::Utf8ToCp1251(html + "</table>\n</body></html>\n");
    }

    static std::string PhotoTarget(int i) {
        return "/photo/ivan/7/" + std::to_string(101 + i) + ".jpg";
    }
    static std::string PhotoBody(int i) { return "JPEG-" + std::to_string(101 + i); }
};

const Album kFivePhotos{5, 2, {"Море", "Лес", "Горы", "Река", "Поле"}};

class MainFormJob : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        // No site base is given: the album's own site is the loopback one.
        if (SiteBaseVariable().empty())
            qunsetenv(ag::kSiteBaseVariable);
        else
            qputenv(ag::kSiteBaseVariable, QByteArray::fromStdString(SiteBaseVariable()));
        app_.Initialize();
        app_.SetTitle(albumgrab::kTitle);
        app_.CreateForm(MainForm);
        app_.CreateForm(AboutBox);
        qunsetenv(ag::kSiteBaseVariable);
        MainForm->AlbumEdit->SetText(server_.Base() + "/users/ivan/7/");
        MainForm->mFolderEdit->SetText(Folder());
        MainForm->Show();
        app_.OnProcessMessages = [this] {
            pumps.push_back({MainForm->StatusLabel->Caption(),
                             MainForm->FullProgressBar->Position(),
                             MainForm->FullProgressBar->Max(), MainForm->DlButton->Caption(),
                             MainForm->isVisible()});
            if (onPump)
                onPump(static_cast<int>(pumps.size()));
        };
    }

    /// ALBUMGRAB_SITE_BASE while the window is made; empty for unset.
    virtual std::string SiteBaseVariable() const { return ""; }

    void Serve(const Album& album) {
        server_.Add("/users/ivan/7/", LoopbackServer::Reply::Ok(album.Page(1)));
        for (int page = 1; page <= album.Pages(); ++page)
            server_.Add("/users/ivan/7/?page=" + std::to_string(page),
                        LoopbackServer::Reply::Ok(album.Page(page)));
        for (int i = 0; i < static_cast<int>(album.titles.size()); ++i)
            server_.Add(Album::PhotoTarget(i), LoopbackServer::Reply::Ok(Album::PhotoBody(i)));
    }

    std::string Folder() const { return folder_.filePath(QStringLiteral("album")).toStdString(); }

    /// Names of the files in the destination folder (hidden ones left out), sorted.
    std::vector<std::string> Files() const {
        return agtest::FileNames(Folder(), agtest::HiddenFiles::Left);
    }

    int Requests(const std::string& target) const { return server_.TimesRequested(target); }

    int PhotoRequests() const {
        int count = 0;
        for (const std::string& target : server_.Targets())
            count += target.rfind("/photo/", 0) == 0;
        return count;
    }

    std::vector<std::string> PumpStatuses() const {
        std::vector<std::string> statuses;
        for (const Pump& pump : pumps)
            statuses.push_back(pump.status);
        return statuses;
    }

    void ClickDownload() {
        pumps.clear();
        MainForm->DlButton->Click();
    }

    LoopbackServer server_;
    QTemporaryDir folder_;
    ag::TApplication app_{gArgc, gArgv};
    uitest::MessageBoxCloser boxes_;
    std::vector<Pump> pumps;
    std::function<void(int pump)> onPump;
};

TEST_F(MainFormJob, WholeJobShowsEachStepAtItsPumpAndStoresEveryPhoto) {
    Serve(kFivePhotos);

    ClickDownload();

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
    EXPECT_EQ(MainForm->DlButton->Caption(), "Скачать");
    EXPECT_EQ(MainForm->mFolderEdit->Text(), Folder() + "/");
    EXPECT_EQ(Files(), (std::vector<std::string>{"Горы.jpg", "Лес.jpg", "Море.jpg", "Поле.jpg",
                                                 "Река.jpg"}));
    QFile sea(QString::fromStdString(Folder() + "/Море.jpg"));
    ASSERT_TRUE(sea.open(QIODevice::ReadOnly));
    EXPECT_EQ(sea.readAll().toStdString(), Album::PhotoBody(0));
    EXPECT_TRUE(boxes_.boxes.empty()) << "a job that lost nothing shows no box";
}

TEST_F(MainFormJob, LostPhotosAreCountedAndListedInAWarningBoxAfterTheFinalStatus) {
    // Five declared, four on the pages, and the second of them answered 404.
    const Album album{5, 2, {"Море", "Лес", "Горы", "Река"}};
    Serve(album);
    server_.Add(Album::PhotoTarget(1), LoopbackServer::Reply::Status(404, "Not Found", "gone"));

    ClickDownload();

    EXPECT_EQ(MainForm->StatusLabel->Caption(), "Готово. Скачано 3 изображений");
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    const uitest::ShownBox& box = boxes_.boxes[0];
    EXPECT_EQ(box.title, "Albumgrab");
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(box.text, "Сохранено 3, пропущено 0, не сохранено 2");
    EXPECT_EQ(box.detail, "В альбоме заявлено 5 изображений, на его страницах найдено 4: 1 не "
                          "скачать\n"
                          "Не сохранено изображение 2 (Лес.jpg): 404 Not Found; адрес: " +
                              server_.Base() + Album::PhotoTarget(1) + "\n");
    EXPECT_EQ(MainForm->DlButton->Caption(), "Скачать");

    // Skipped photos are counted apart; a job that skips and loses nothing shows no box.
    MainForm->CheckBox1->SetChecked(true);
    Serve(kFivePhotos);
    ClickDownload();
    EXPECT_EQ(MainForm->StatusLabel->Caption(), "Готово. Скачано 2 изображений");
    EXPECT_EQ(boxes_.boxes.size(), 1u);
}

TEST_F(MainFormJob, AlbumAddressWithoutAHostIsShownInABoxBeforeAnyRequest) {
    Serve(kFivePhotos);
    // The second names no host either, though libcurl would read the server's for one.
    const std::string site = server_.Base().substr(std::string("http://").size());
    for (const std::string& album :
         std::vector<std::string>{"users/ivan/7/", "http:///" + site + "/users/ivan/7/"}) {
        boxes_.boxes.clear();
        MainForm->AlbumEdit->SetText(album);

        ClickDownload();

        ASSERT_EQ(boxes_.boxes.size(), 1u) << album;
        EXPECT_EQ(boxes_.boxes[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(
            boxes_.boxes[0].text.starts_with("Ссылка на альбом должна быть адресом http://"))
            << boxes_.boxes[0].text;
        EXPECT_EQ(MainForm->StatusLabel->Caption(), "Ошибка: " + boxes_.boxes[0].text);
        EXPECT_TRUE(server_.Targets().empty()) << album;
        EXPECT_FALSE(QDir(QString::fromStdString(Folder())).exists()) << "no folder was made";
    }

    // Blanks around an address are no part of it.
    MainForm->AlbumEdit->SetText("  " + server_.Base() + "/users/ivan/7/\t ");
    ClickDownload();
    EXPECT_EQ(MainForm->StatusLabel->Caption(), kReady);
    EXPECT_EQ(Requests("/users/ivan/7/"), 1);
}

/// A window made while ALBUMGRAB_SITE_BASE names a mirror of the site.
class MainFormJobOnMirror : public MainFormJob {
protected:
    std::string SiteBaseVariable() const override { return mirror_.Base(); }
    LoopbackServer mirror_;
};

TEST_F(MainFormJobOnMirror, PhotosComeFromTheSiteThatTheVariableNames) {
    Serve(kFivePhotos);
    for (int i = 0; i < 5; ++i)
        mirror_.Add(Album::PhotoTarget(i), LoopbackServer::Reply::Ok("MIRROR"));

    ClickDownload();

    EXPECT_EQ(MainForm->StatusLabel->Caption(), kReady);
    EXPECT_EQ(PhotoRequests(), 0);
    EXPECT_EQ(mirror_.TimesRequested(Album::PhotoTarget(4)), 1);
    QFile sea(QString::fromStdString(Folder() + "/Море.jpg"));
    ASSERT_TRUE(sea.open(QIODevice::ReadOnly));
    EXPECT_EQ(sea.readAll().toStdString(), "MIRROR");
}

TEST_F(MainFormJob, JobGoesThroughTheProxyThatTheEnvironmentNames) {
    Serve(kFivePhotos);
    const agtest::LoopbackRelay proxy;
    const agtest::ScopedVariable variable("http_proxy", proxy.Base());
    ClickDownload();
    EXPECT_EQ(MainForm->StatusLabel->Caption(), kReady);
    EXPECT_EQ(Files(), (std::vector<std::string>{"Горы.jpg", "Лес.jpg", "Море.jpg", "Поле.jpg",
                                                 "Река.jpg"}));
    uitest::ExpectEveryRequestThroughProxy(proxy, server_);
}

struct CancelCase {
    const char* name;
    int atPump;                // pump at which the clicks wait in the queue
    int clicks;                // clicks on the button at that pump
    bool clickAgainAtNextPump; // one more click at the following pump
    int photosRequested;       // photo requests the job made
    const char* finalStatus;
};

void PrintTo(const CancelCase& c, std::ostream* os) {
    *os << c.name;
}

class CancelDuringJob : public MainFormJob, public testing::WithParamInterface<CancelCase> {};

TEST_P(CancelDuringJob, StopsAfterTheStepUnderWayAndTheNextClickStartsAFullJob) {
    const CancelCase& c = GetParam();
    Serve(kFivePhotos);
    onPump = [&](int pump) {
        if (pump == c.atPump)
            for (int i = 0; i < c.clicks; ++i)
                uitest::PostClick(MainForm->DlButton);
        if (pump == c.atPump + 1 && c.clickAgainAtNextPump)
            uitest::PostClick(MainForm->DlButton);
    };

    ClickDownload();

    EXPECT_EQ(MainForm->StatusLabel->Caption(), c.finalStatus);
    EXPECT_EQ(PhotoRequests(), c.photosRequested);
    EXPECT_EQ(static_cast<int>(Files().size()), c.photosRequested);
    EXPECT_EQ(MainForm->DlButton->Caption(), "Скачать");
    EXPECT_TRUE(MainForm->CancelRequested());

    onPump = nullptr;
    ClickDownload();
    EXPECT_EQ(MainForm->StatusLabel->Caption(), kReady);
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
    [](const testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

TEST_F(MainFormJob, CancelDuringScanFetchesNoFurtherPage) {
    Serve(kFivePhotos);
    onPump = [&](int pump) {
        if (pump == 3)
            uitest::PostClick(MainForm->DlButton);
    };
    ClickDownload();
    EXPECT_EQ(Requests("/users/ivan/7/?page=2"), 1);
    EXPECT_EQ(Requests("/users/ivan/7/?page=3"), 0);
}

struct EmptyAlbumCase {
    const char* name;
    std::string page;
    std::string message;
};

void PrintTo(const EmptyAlbumCase& c, std::ostream* os) {
    *os << c.name;
}

class EmptyAlbum : public MainFormJob, public testing::WithParamInterface<EmptyAlbumCase> {};

TEST_P(EmptyAlbum, EndsWithItsMessageInABoxAndLeavesTheWindowReady) {
    const EmptyAlbumCase& c = GetParam();
    server_.Add("/users/ivan/7/", LoopbackServer::Reply::Ok(ag::Utf8ToCp1251(c.page)));

    ClickDownload();

    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].title, "Albumgrab");
    EXPECT_EQ(boxes_.boxes[0].text, c.message);
    EXPECT_EQ(boxes_.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(MainForm->StatusLabel->Caption(), "Ошибка: " + c.message);
    EXPECT_EQ(MainForm->FullProgressBar->Position(), 0);
    EXPECT_EQ(MainForm->DlButton->Caption(), "Скачать");
    EXPECT_EQ(PhotoRequests(), 0);

    Serve(kFivePhotos);
    ClickDownload();
    EXPECT_EQ(MainForm->StatusLabel->Caption(), kReady);
    EXPECT_EQ(Files().size(), 5u);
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
    [](const testing::TestParamInfo<EmptyAlbumCase>& info) {
        return std::string(info.param.name);
    });

struct FailureCase {
    const char* name;
    std::string failingTarget;
    const char* statusLeft;
    int positionLeft;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class FailureDuringJob : public MainFormJob, public testing::WithParamInterface<FailureCase> {};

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

    Serve(kFivePhotos);
    ClickDownload();
    EXPECT_EQ(MainForm->StatusLabel->Caption(), kReady);
    EXPECT_EQ(Files().size(), 5u);
    EXPECT_EQ(boxes_.boxes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Job, FailureDuringJob,
    testing::Values(FailureCase{"AlbumPage", "/users/ivan/7/", "Ошибка: 404 Not Found", 0},
                    FailureCase{"SecondPage", "/users/ivan/7/?page=2", "Ошибка: 404 Not Found", 1}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(MainFormJob, FolderUnderAFileIsShownInABoxBeforeAnyRequest) {
    Serve(kFivePhotos);
    const std::string file = folder_.filePath(QStringLiteral("file")).toStdString();
    QFile(QString::fromStdString(file)).open(QIODevice::WriteOnly);
    MainForm->mFolderEdit->SetText(file + "/album");

    ClickDownload();

    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].title, "Albumgrab");
    EXPECT_NE(boxes_.boxes[0].text.find(file + "/album/"), std::string::npos)
        << boxes_.boxes[0].text;
    EXPECT_EQ(boxes_.boxes[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(server_.Targets().empty()) << "the site was asked for " << server_.Targets()[0];
    EXPECT_EQ(MainForm->StatusLabel->Caption(), "Ошибка: " + boxes_.boxes[0].text);
    EXPECT_EQ(MainForm->DlButton->Caption(), "Скачать");
}

TEST_F(MainFormJob, FolderTextFromTheHomeFolderIsShownExpandedAndFilled) {
    Serve(kFivePhotos);
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", folder_.path().toUtf8());
    MainForm->mFolderEdit->SetText("~/album");

    ClickDownload();
    qputenv("HOME", savedHome);

    EXPECT_TRUE(boxes_.boxes.empty());
    EXPECT_EQ(MainForm->mFolderEdit->Text(), Folder() + "/");
    EXPECT_EQ(MainForm->StatusLabel->Caption(), kReady);
    EXPECT_EQ(Files().size(), 5u);
}

TEST_F(MainFormJob, ClickQueuedBeforeTheStartRunsANestedJobAtTheStartPump) {
    Serve(kFivePhotos);
    uitest::PostClick(MainForm->DlButton);

    ClickDownload();

    EXPECT_EQ(Requests("/users/ivan/7/"), 2);
    EXPECT_EQ(PhotoRequests(), 10);
    const std::vector<std::string> statuses = PumpStatuses();
    ASSERT_EQ(statuses.size(), 20u);
    // The outer job's start pump runs the whole nested job, then the outer job goes on.
    EXPECT_EQ(statuses[0], kAlbumInfo);
    EXPECT_EQ(statuses[1], kAlbumInfo);
    EXPECT_EQ(statuses[10], kReady);
    EXPECT_EQ(statuses[11], "Получение информации: страница 1 из 3 ...");
    EXPECT_EQ(statuses[19], kReady);
    EXPECT_EQ(MainForm->DlButton->Caption(), "Скачать");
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
    uitest::WhenTrue shown([] { return AboutBox->isVisible() && AboutBox->Modal(); },
                           [&] {
                               requestsWhenShown = static_cast<int>(server_.Targets().size());
                               statusWhenShown = MainForm->StatusLabel->Caption();
                               // The main window takes no input meanwhile: this is no Cancel.
                               QTest::mouseClick(MainForm->windowHandle(), Qt::LeftButton, {},
                                                 MainForm->DlButton->geometry().center());
                               QCoreApplication::processEvents();
                               requestsWhenClosing = static_cast<int>(server_.Targets().size());
                               AboutBox->Button1->Click();
                           });

    ClickDownload();

    ASSERT_TRUE(shown.Fired());
    EXPECT_EQ(statusWhenShown, "Скачивание: изображение 1 из 5 ...");
    EXPECT_EQ(requestsWhenClosing, requestsWhenShown);
    EXPECT_EQ(PhotoRequests(), 5);
    EXPECT_EQ(MainForm->StatusLabel->Caption(), kReady);
    EXPECT_EQ(pumps.size(), 10u);
    EXPECT_FALSE(AboutBox->isVisible());
}

// --- While a request waits -------------------------------------------------------------------

class MainFormRequest : public MainFormJob {
protected:
    /// Photo `i` answers with its head at once and its body `delay` later.
    void Delay(int i, std::chrono::milliseconds delay) {
        auto reply = LoopbackServer::Reply::Ok(Album::PhotoBody(i));
        reply.stall = delay;
        server_.Add(Album::PhotoTarget(i), reply);
    }
    /// The request for photo `i` is at the server and its file is not there yet.
    bool Waiting(int i) const {
        return Requests(Album::PhotoTarget(i)) == 1 &&
               !QFile::exists(
                   QString::fromStdString(Folder() + "/" + kFivePhotos.titles[i] + ".jpg"));
    }
};

TEST_F(MainFormRequest, WindowTakesEventsWhileAPhotoTrickles) {
    Serve(kFivePhotos);
    // 2,000 bytes in steps of 100 every 50 ms: a second under way, above the low-speed minimum.
    auto reply = LoopbackServer::Reply::Ok(std::string(2000, 'j'));
    reply.trickleEvery = std::chrono::milliseconds(50);
    reply.trickleStep = 100;
    reply.trickleBytes = 2000;
    server_.Add(Album::PhotoTarget(1), reply);
    int ticksDuringRequest = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ticksDuringRequest += Waiting(1); });
    ticker.start(10);

    ClickDownload();

    EXPECT_GT(ticksDuringRequest, 5) << "the window took no event while the photo arrived";
    EXPECT_EQ(MainForm->StatusLabel->Caption(), kReady);
    EXPECT_EQ(Files().size(), 5u);
    EXPECT_EQ(pumps.size(), 10u) << "the job's own pumps are as before";
}

TEST_F(MainFormRequest, CancelIsTakenWhileThePhotoRequestWaits) {
    Serve(kFivePhotos);
    Delay(2, std::chrono::milliseconds(400));
    bool duringRequest = false;
    uitest::WhenTrue third([this] { return Requests(Album::PhotoTarget(2)) == 1; },
                           [&] {
                               duringRequest = Waiting(2);
                               EXPECT_EQ(MainForm->DlButton->Caption(), "Отменить");
                               MainForm->DlButton->Click();
                               EXPECT_TRUE(MainForm->CancelRequested()) << "taken at once";
                           });

    ClickDownload();

    EXPECT_TRUE(third.Fired());
    EXPECT_TRUE(duringRequest);
    // The photo under way is finished; none after it is asked for.
    EXPECT_EQ(MainForm->StatusLabel->Caption(), "Отменено! Скачано 3 изображений");
    EXPECT_EQ(Files().size(), 3u);
    EXPECT_EQ(Requests(Album::PhotoTarget(3)), 0);
    EXPECT_EQ(MainForm->DlButton->Caption(), "Скачать");
}

TEST_F(MainFormRequest, AboutDuringARequestHoldsItWithoutTrippingTheLimits) {
    Serve(kFivePhotos);
    // The body comes 2 s after the head, the stall limit is 1 s: only the 1.5 s that the box
    // is open, left out, keep the request within it.
    Delay(1, std::chrono::milliseconds(2000));
    MainForm->Getter.SetTimeLimits(std::chrono::seconds(10), std::chrono::seconds(1));
    bool heldWhileShown = false;
    uitest::WhenTrue second([this] { return Waiting(1); }, [&] { MainForm->AboutButton->Click(); });
    uitest::WhenTrue shown([] { return AboutBox->isVisible() && AboutBox->Modal(); },
                           [&] {
                               uitest::WaitFor([] { return false; }, 1500);
                               heldWhileShown = Requests(Album::PhotoTarget(2)) == 0;
                               AboutBox->Button1->Click();
                           });

    ClickDownload();

    EXPECT_TRUE(second.Fired());
    EXPECT_TRUE(shown.Fired());
    EXPECT_TRUE(heldWhileShown);
    EXPECT_EQ(boxes_.boxes.size(), 0u) << "no failure shown";
    EXPECT_EQ(MainForm->StatusLabel->Caption(), kReady);
    EXPECT_EQ(Files().size(), 5u);
    EXPECT_FALSE(AboutBox->isVisible());
}

TEST_F(MainFormRequest, ExitWhileARequestWaitsAbandonsIt) {
    Serve(kFivePhotos);
    Delay(0, std::chrono::milliseconds(30000));
    uitest::WhenTrue first([this] { return Waiting(0); }, [] { MainForm->ExitButton->Click(); });

    ClickDownload();

    EXPECT_TRUE(first.Fired());
    EXPECT_TRUE(app_.Terminated());
    EXPECT_EQ(MainForm->StatusLabel->Caption(), "Скачивание: изображение 1 из 5 ...");
    EXPECT_EQ(MainForm->DlButton->Caption(), "Скачать");
    EXPECT_EQ(agtest::FileNames(Folder()), std::vector<std::string>{}) << "nothing staged is left";
    EXPECT_EQ(PhotoRequests(), 1);
    EXPECT_TRUE(boxes_.boxes.empty());
}

// --- SIGTERM during a job ------------------------------------------------------------------

/// Where the job is when SIGTERM comes.
enum class TermAt {
    Pump,         ///< at the pump of photo 2's status
    HeldPhoto,    ///< while photo 3's answer is held by the server
    HeldAlbumPage ///< while the album's first page is held by the server
};

struct TermCase {
    const char* name;
    TermAt at;
    int photosStored;
};

void PrintTo(const TermCase& c, std::ostream* os) {
    *os << c.name;
}

/// A job whose page files go to a temporary folder of the test's own.
class JobInTempFolder : public MainFormJob {
protected:
    void SetUp() override {
        ASSERT_TRUE(temporary_.isValid());
        savedTmpDir_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", temporary_.path().toUtf8());
        MainFormJob::SetUp();
    }
    void TearDown() override {
        if (sender_.joinable())
            sender_.join();
        qputenv("TMPDIR", savedTmpDir_);
    }

    QTemporaryDir temporary_;
    QByteArray savedTmpDir_;
    std::thread sender_;
};

class TermDuringJob : public JobInTempFolder, public testing::WithParamInterface<TermCase> {
protected:
    /// SIGTERM to this process from another thread, a little later: the job is inside the
    /// held request by then.
    void TermSoon() {
        sender_ = std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ::kill(::getpid(), SIGTERM);
        });
    }
};

TEST_P(TermDuringJob, JobUnwindsLeavesNothingStagedShowsNothingAndTheProgramEnds) {
    const TermCase& c = GetParam();
    ag::StopSignalWatch watch;
    Serve(kFivePhotos);
    LoopbackServer::Reply held = LoopbackServer::Reply::Ok(
        c.at == TermAt::HeldAlbumPage ? kFivePhotos.Page(1) : Album::PhotoBody(2));
    held.stall = std::chrono::milliseconds(60000);
    if (c.at == TermAt::HeldAlbumPage)
        server_.Add("/users/ivan/7/", held);
    if (c.at == TermAt::HeldPhoto)
        server_.Add(Album::PhotoTarget(2), held);
    onPump = [&](int pump) {
        const std::string status = MainForm->StatusLabel->Caption();
        if (c.at == TermAt::Pump && status == "Скачивание: изображение 2 из 5 ...")
            ::raise(SIGTERM);
        if ((c.at == TermAt::HeldPhoto && status == "Скачивание: изображение 3 из 5 ...") ||
            (c.at == TermAt::HeldAlbumPage && pump == 1))
            TermSoon();
    };
    bool watchdog = false;
    QTimer::singleShot(0, MainForm, [&] { MainForm->DlButton->Click(); });
    QTimer::singleShot(30000, MainForm, [&] {
        watchdog = true;
        app_.Terminate();
    });

    app_.Run();

    EXPECT_FALSE(watchdog) << "SIGTERM did not end the program";
    EXPECT_TRUE(app_.Terminated());
    EXPECT_EQ(ag::StopSignalWatch::ExitStatus(), 143);
    EXPECT_TRUE(boxes_.boxes.empty()) << "a box was shown: " << boxes_.boxes.front().text;
    std::vector<std::string> stored;
    for (int i = 0; i < c.photosStored; ++i)
        stored.push_back(kFivePhotos.titles[static_cast<std::size_t>(i)] + ".jpg");
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(Files(), stored) << "a staged photo was left behind";
    EXPECT_TRUE(QDir(temporary_.path()).isEmpty()) << "the page file was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Job, TermDuringJob,
    testing::Values(TermCase{"AtAPump", TermAt::Pump, 1},
                    TermCase{"DuringAHeldPhoto", TermAt::HeldPhoto, 2},
                    TermCase{"DuringAHeldAlbumPage", TermAt::HeldAlbumPage, 0}),
    [](const testing::TestParamInfo<TermCase>& info) { return std::string(info.param.name); });

// --- Exit during a job ----------------------------------------------------------------------

enum class ExitWay { ExitButton, CloseBox };

void PrintTo(ExitWay way, std::ostream* os) {
    *os << (way == ExitWay::ExitButton ? "ExitButton" : "CloseBox");
}

class ExitDuringJob : public JobInTempFolder, public testing::WithParamInterface<ExitWay> {};

TEST_P(ExitDuringJob, AbandonsThePhotoUnderWayLeavesNothingPartialAndTheProgramEnds) {
    // Ten photos, each answered a second after its request.
    const Album album{
        10,
        4,
        {"Раз", "Два", "Три", "Четыре", "Пять", "Шесть", "Семь", "Восемь", "Девять", "Десять"}};
    Serve(album);
    for (int i = 0; i < 10; ++i) {
        auto reply = LoopbackServer::Reply::Ok(Album::PhotoBody(i));
        reply.stall = std::chrono::milliseconds(1000);
        server_.Add(Album::PhotoTarget(i), reply);
    }
    // Exit comes while photo 2's request waits for its answer.
    uitest::WhenTrue second([this] { return Requests(Album::PhotoTarget(1)) == 1; },
                            [this] {
                                if (GetParam() == ExitWay::ExitButton)
                                    uitest::PostClick(MainForm->ExitButton);
                                else
                                    QMetaObject::invokeMethod(MainForm, &QWidget::close,
                                                              Qt::QueuedConnection);
                            });
    bool watchdog = false;
    QTimer::singleShot(0, MainForm, [&] { MainForm->DlButton->Click(); });
    QTimer::singleShot(60000, MainForm, [&] {
        watchdog = true;
        app_.Terminate();
    });

    app_.Run();

    EXPECT_FALSE(watchdog);
    EXPECT_TRUE(second.Fired());
    EXPECT_TRUE(app_.Terminated());
    // Photo 2 was under way and is not stored; photo 3 was never asked for.
    EXPECT_EQ(PhotoRequests(), 2);
    EXPECT_EQ(agtest::FileNames(Folder()), std::vector<std::string>{"Раз.jpg"})
        << "a staged photo was left behind";
    EXPECT_TRUE(QDir(temporary_.path()).isEmpty()) << "the page file was left behind";
    EXPECT_TRUE(boxes_.boxes.empty()) << "a box was shown: " << boxes_.boxes.front().text;
    EXPECT_EQ(MainForm->StatusLabel->Caption(), "Скачивание: изображение 2 из 10 ...");
}

INSTANTIATE_TEST_SUITE_P(Job, ExitDuringJob,
                         testing::Values(ExitWay::ExitButton, ExitWay::CloseBox),
                         [](const testing::TestParamInfo<ExitWay>& info) {
                             return std::string(info.param == ExitWay::ExitButton ? "ExitButton"
                                                                                  : "CloseBox");
                         });

} // namespace
