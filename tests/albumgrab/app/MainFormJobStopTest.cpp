// Whole download jobs from the main window while a request waits, and under SIGTERM and Exit:
// the window takes events, Cancel and About, and a job ends leaving nothing partial.

#include "tests/albumgrab/app/MainFormJobScene.h"
#include "tests/support/CaseName.h"

namespace mainformjobtest {
namespace {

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

using agtest::PrintTo;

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

INSTANTIATE_TEST_SUITE_P(Job, TermDuringJob,
                         testing::Values(TermCase{"AtAPump", TermAt::Pump, 1},
                                         TermCase{"DuringAHeldPhoto", TermAt::HeldPhoto, 2},
                                         TermCase{"DuringAHeldAlbumPage", TermAt::HeldAlbumPage,
                                                  0}),
                         agtest::CaseName<TermCase>);

// --- Exit during a job ----------------------------------------------------------------------

enum class ExitWay { ExitButton, CloseBox };

const char* NameOf(ExitWay way) {
    return way == ExitWay::ExitButton ? "ExitButton" : "CloseBox";
}

void PrintTo(ExitWay way, std::ostream* os) {
    *os << NameOf(way);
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
                         agtest::CaseName<ExitDuringJob::ParamType>);

} // namespace
} // namespace mainformjobtest
