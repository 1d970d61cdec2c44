// The windows of albumgrab-legacy: the layout at start-up, the default title, and whole jobs
// run from the Download button against a loopback copy of the site (Cancel and About taken
// while a request waits, Exit during a job, a failure shown under the default title).

#include "albumgrab-legacy/Program.h"
#include "albumgrab-legacy/app/TAboutBox.h"
#include "albumgrab-legacy/app/TMainForm.h"
#include "albumgrab-legacy/cli/CommandLine.h"
#include "common/core/Cp1251.h"
#include "common/core/JobTexts.h"
#include "common/core/SiteBase.h"
#include "common/ui/TApplication.h"
#include "tests/support/CaseName.h"
#include "tests/support/FolderListing.h"
#include "tests/support/LoopbackRelay.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScopedVariable.h"
#include "tests/ui/ControlLayout.h"
#include "tests/ui/ProxyRoute.h"
#include "tests/ui/StartUpRun.h"
#include "tests/ui/UiTestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using agtest::LoopbackServer;
using legacy::AboutBox;
using legacy::MainForm;
using namespace ag;
using namespace std::chrono_literals;

// At file scope because a Qt application object needs argc and argv to stay valid as long as it
// lives; each fixture builds a new application from this same pair.
int gArgc = 1;
char gArg0[] = "legacy_window_tests";
char* gArgv[] = {gArg0, nullptr};

// Follows the Linux /proc link to the running binary instead of using argv[0]. The expected
// default titles are worked out from this path.
std::string ExecutablePath() {
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

// Start-up as the program runs it, without the message loop, against a loopback site.
class LegacyWindow : public testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so no test runs without a usable
    // temporary folder.
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        // No site base is given: the album's own site is the loopback one.
        qunsetenv(ag::kSiteBaseVariable);
        app_.Initialize();
        // MainForm is created before AboutBox; a test below expects it to be the application's
        // main form.
        app_.CreateForm(MainForm);
        app_.CreateForm(AboutBox);
        MainForm->Show();
    }

    // The "album" subfolder is not created here, and the path has no trailing slash. Until a job
    // makes the folder, Files() gives an empty list.
    std::string Folder() const { return folder_.filePath(QStringLiteral("album")).toStdString(); }

    /// Names of the files in the destination folder (hidden ones left out), sorted.
    std::vector<std::string> Files() const {
        return agtest::FileNames(Folder(), agtest::HiddenFiles::Left);
    }

    /// Album 42 with one photo per title, `perPage` to a page; photo k (from 0) is served at
    /// /photos/k.jpg with the body "JPEG-k".
    void Serve(const std::vector<std::string>& titles, int perPage) {
        const int count = static_cast<int>(titles.size());
        // Rounds up: 3 titles at 2 to a page give (3 + 2 - 1) / 2 = 2 pages. With no titles the
        // max still leaves one page, which declares 0 photos.
        const int pages = std::max(1, (count + perPage - 1) / perPage);
        for (int page = 1; page <= pages; ++page) {
            // Each page declares the count of the whole album, not of the photos it shows.
            std::string html =
                "<html>\n<div class=\"photoname\">" + std::to_string(count) + " фото</div>\n";
            // The last page may be short: with 3 titles at 2 to a page, page 2 runs from k = 2 to
            // min(3, 4) = 3 and so holds photo 2 alone.
            for (int k = (page - 1) * perPage; k < std::min(count, page * perPage); ++k) {
                html += "  <a href=\"/image.php?id=" + std::to_string(k) +
                        "\"><img src=\"/photos/thumbnail/" + std::to_string(k) + ".jpg\"></a>\n";
                html += "  <b class=notitle>" + titles[k] + "</b>\n";
            }
            // The literals here are UTF-8, while the site's pages are served in code page 1251, so
            // the finished page is converted as a whole.
            const auto reply = LoopbackServer::Reply::Ok(ag::Utf8ToCp1251(html + "</html>\n"));
            // The first page answers at two addresses, with and without the pager parameter.
            if (page == 1)
                server_.Add("/album.php?id=42", reply);
            server_.Add("/album.php?id=42&pager=" + std::to_string(page), reply);
        }
        for (int k = 0; k < count; ++k)
            server_.Add("/photos/" + std::to_string(k) + ".jpg",
                        LoopbackServer::Reply::Ok("JPEG-" + std::to_string(k)));
    }

    // Call it after Serve: both register the same address, and the tests count on the later reply
    // being the one served. The body stays the same, so only the timing differs.
    void Stall(int k, std::chrono::milliseconds stall) {
        auto reply = LoopbackServer::Reply::Ok("JPEG-" + std::to_string(k));
        reply.stall = stall;
        server_.Add("/photos/" + std::to_string(k) + ".jpg", reply);
    }

    // Only fills in the two edits. The caller clicks DlButton, after setting up any watchers,
    // since the click does not return until the job is over.
    void PrepareJob() {
        MainForm->AlbumEdit->SetText(server_.Base() + "/album.php?id=42");
        MainForm->mFolderEdit->SetText(Folder());
    }

    int Requests(const std::string& target) const { return server_.TimesRequested(target); }

    // Holds after every outcome of a job: the button is back to its Download caption and has a
    // click handler again.
    void ExpectIdle() const {
        EXPECT_EQ(MainForm->DlButton->Caption(), "Скачать");
        EXPECT_TRUE(MainForm->DlButton->OnClick);
    }

    // Members are destroyed in reverse order, so the application goes first, while the server and
    // the folder still exist.
    QTemporaryDir folder_;
    LoopbackServer server_;
    TApplication app_{gArgc, gArgv};
};

// --- Layout -----------------------------------------------------------------------------

class MainFormLayout : public LegacyWindow,
                       public testing::WithParamInterface<uitest::ControlLayout> {};

TEST_P(MainFormLayout, ControlHasItsPlaceSizeAnchorsAndText) {
    uitest::ExpectLaidOut(GetParam(), MainForm);
}

INSTANTIATE_TEST_SUITE_P(Start, MainFormLayout,
                         testing::ValuesIn(uitest::DownloadFormLayout(MainForm, 152)),
                         agtest::CaseName<MainFormLayout::ParamType>);

TEST_F(LegacyWindow, WindowsShowTheLegacyIcon) {
    uitest::ExpectProgramIcon("io.github.albumgrab.albumgrab_legacy");
}

TEST_F(LegacyWindow, MainWindowIsSmallerFixedAndHasNoCheckBox) {
    EXPECT_EQ(MainForm->Caption(), "Tarnel Albumgrab 0.2");
    EXPECT_EQ(MainForm->size(), QSize(320, 184));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(MainForm->minimumSize(), MainForm->maximumSize());
    EXPECT_EQ(MainForm->pos(), QPoint(192, 105));
    EXPECT_FALSE(MainForm->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(MainForm->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(MainForm->findChildren<QCheckBox*>().isEmpty());
    // Without a check box the user cannot choose to skip existing files, so the answer has to be
    // false.
    EXPECT_FALSE(MainForm->SkipExisting());
    EXPECT_EQ(app_.MainForm(), MainForm);
}

TEST_F(LegacyWindow, StartsIdleWithAnEmptyBarAndTheFocusInAlbumEdit) {
    TProgressBar* bar = MainForm->FullProgressBar;
    EXPECT_EQ(bar->Min(), 0);
    EXPECT_EQ(bar->Max(), 100);
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_EQ(bar->Step(), 1);
    EXPECT_TRUE(bar->Smooth());
    EXPECT_EQ(bar->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(MainForm->CancelRequested());
    EXPECT_FALSE(AboutBox->isVisible());

    // Each Tab goes to whichever control has the focus at that moment. Five presses pass through
    // five controls and end where they began, which shows that the order is a closed ring and that
    // the progress bar is not in it.
    EXPECT_EQ(MainForm->focusWidget(), MainForm->AlbumEdit);
    std::vector<QWidget*> visited;
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(MainForm->focusWidget(), Qt::Key_Tab);
        visited.push_back(MainForm->focusWidget());
    }
    EXPECT_EQ(visited, (std::vector<QWidget*>{MainForm->DlButton, MainForm->ExitButton,
                                              MainForm->AboutButton, MainForm->mFolderEdit,
                                              MainForm->AlbumEdit}));
}

TEST_F(LegacyWindow, EditsHoldAnExampleAlbumOfTheOlderLayoutAndItsFolderInPictures) {
    // The site is escaped so that its dots match only dots. The captured digits tie the edits
    // together: an example address ending in id=42 would require the folder 42/ under Pictures.
    const QRegularExpressionMatch match =
        QRegularExpression(QRegularExpression::escape(QString(legacy::kExampleSite)) +
                           QStringLiteral("/album\\.php\\?id=([0-9]+)$"))
            .match(QString::fromStdString(MainForm->AlbumEdit->Text()));
    ASSERT_TRUE(match.hasMatch()) << MainForm->AlbumEdit->Text();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    EXPECT_EQ(QString::fromStdString(MainForm->mFolderEdit->Text()),
              pictures + "/" + match.captured(1) + "/");
}

TEST_F(LegacyWindow, AboutBoxHasNoVersionHistory) {
    EXPECT_EQ(AboutBox->Caption(), "О программе");
    EXPECT_EQ(AboutBox->size(), QSize(281, 185));
    EXPECT_EQ(AboutBox->minimumSize(), AboutBox->maximumSize());
    EXPECT_FALSE(AboutBox->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(AboutBox->Position(), TPosition::MainFormCenter);

    EXPECT_EQ(AboutBox->Label1->Caption(), "Tarnel Albumgrab 0.2");
    EXPECT_EQ(AboutBox->Label1->pos(), QPoint(8, 8));
    EXPECT_TRUE(AboutBox->Label1->font().bold());
    EXPECT_EQ(AboutBox->Label1->font().pointSize(), 10);
    EXPECT_EQ(AboutBox->Label2->geometry(), QRect(8, 32, 265, 81));
    EXPECT_TRUE(AboutBox->Label2->WordWrap());
    // Only telling fragments of the longer texts are checked, so the rest of the wording can
    // change without breaking the test.
    EXPECT_NE(AboutBox->Label2->Caption().find("photohost.example"), std::string::npos);
    EXPECT_EQ(AboutBox->Label3->pos(), QPoint(8, 128));
    EXPECT_NE(AboutBox->Label3->Caption().find("2006"), std::string::npos);
    EXPECT_EQ(AboutBox->Label4->pos(), QPoint(8, 144));
    // rfind with position 0 can match only at the very start, so this is a prefix check.
    EXPECT_EQ(AboutBox->Label4->Caption().rfind("e-mail: ", 0), 0u);
    EXPECT_EQ(AboutBox->Label5->pos(), QPoint(8, 160));
    EXPECT_EQ(AboutBox->Label5->Caption().rfind("icq # ", 0), 0u);
    EXPECT_EQ(AboutBox->Button1->geometry(), QRect(120, 152, 153, 25));
    EXPECT_EQ(AboutBox->Button1->Caption(), "Закрыть окно");
    EXPECT_EQ(AboutBox->Button1->ModalResult(), mrOk);

    // The exact count catches an extra label even if its text does not contain the heading looked
    // for below.
    const auto labels = AboutBox->findChildren<TLabel*>();
    EXPECT_EQ(labels.size(), 5);
    for (const TLabel* label : labels)
        EXPECT_EQ(label->Caption().find("История версий"), std::string::npos);
    // Every child widget except the closing button must refuse the focus, so the keyboard always
    // acts on that button.
    for (QWidget* child : AboutBox->findChildren<QWidget*>())
        if (child != AboutBox->Button1) {
            EXPECT_EQ(child->focusPolicy(), Qt::NoFocus) << child->metaObject()->className();
        }
}

// --- Title ------------------------------------------------------------------------------

TEST(LegacyTitle, IsTheExecutableNameBeforeItsFirstDotWithLowerCaseAfterTheFirstLetter) {
    // Cut at the first dot, the name is "MyGRAB"; everything after its first letter is then
    // lowered, giving "Mygrab".
    EXPECT_EQ(TApplication::DefaultTitle("C:/Tools/MyGRAB.Tool.exe"), "Mygrab");
    EXPECT_EQ(TApplication::DefaultTitle("/usr/bin/albumgrab-legacy"), "albumgrab-legacy")
        << "the first letter stays as it is";
}

TEST(LegacyStartUp, SetsNoTitleAndEndsWithTheExitButton) {
    const uitest::StartUpSeen seen =
        uitest::RunStartUpToExit(gArgc, gArgv, legacy::Description(), MainForm, AboutBox);
    EXPECT_EQ(seen.status, 0);
    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(seen.formsUp);
    EXPECT_EQ(seen.title, TApplication::DefaultTitle(ExecutablePath()));
    EXPECT_EQ(seen.title, "legacy_window_tests");
    EXPECT_EQ(seen.desktopId, "io.github.albumgrab.albumgrab_legacy");
    EXPECT_TRUE(seen.formsGone) << "the windows are gone with the application";
}

// --- Jobs from the window ---------------------------------------------------------------

TEST_F(LegacyWindow, DownloadRunsTheJobAndGivesTheButtonBack) {
    // Three photos at two to a page make two pages, so the job has to go past the first one.
    Serve({"Море", "Лес", "Горы"}, 2);
    PrepareJob();
    // The whole job runs inside this click, so the results can be checked on the next line.
    MainForm->DlButton->Click();
    EXPECT_EQ(MainForm->StatusLabel->Caption(), "Готово. Скачано 3 изображений");
    // The listing is sorted by name, not in album order: Горы comes first although it was served
    // last.
    EXPECT_EQ(Files(), (std::vector<std::string>{"Горы.jpg", "Лес.jpg", "Море.jpg"}));
    // The job writes the folder back with the slash that PrepareJob left out.
    EXPECT_EQ(MainForm->mFolderEdit->Text(), Folder() + "/");
    EXPECT_EQ(MainForm->FullProgressBar->Position(), 3);
    ExpectIdle();
}

TEST_F(LegacyWindow, DownloadGoesThroughTheProxyThatTheEnvironmentNames) {
    Serve({"Море", "Лес", "Горы"}, 2);
    PrepareJob();
    const agtest::LoopbackRelay proxy;
    // Set before the click so that the job's requests find it, and declared after the relay so
    // that it is destroyed first.
    const agtest::ScopedVariable variable("http_proxy", proxy.Base());
    MainForm->DlButton->Click();
    EXPECT_EQ(MainForm->StatusLabel->Caption(), "Готово. Скачано 3 изображений");
    EXPECT_EQ(Files(), (std::vector<std::string>{"Горы.jpg", "Лес.jpg", "Море.jpg"}));
    uitest::ExpectEveryRequestThroughProxy(proxy, server_);
}

TEST_F(LegacyWindow, CancelIsTakenWhileThePhotoRequestWaits) {
    Serve({"a", "b", "c", "d", "e"}, 5);
    // Photos count from 0 in addresses and from 1 in the status text, so this delays the photo
    // reported as 3 of 5. The delay leaves time for the click to arrive during the request.
    Stall(2, 400ms);
    PrepareJob();
    bool duringRequest = false;
    // The server has the third photo's request and holds its answer: the request waits.
    uitest::WhenTrue third(
        [this] {
            // The status alone does not prove that the request has reached the server, so the
            // request count is checked as well.
            return MainForm->StatusLabel->Caption() == texts::PhotoStatus(3, 5) &&
                   Requests("/photos/2.jpg") == 1;
        },
        [&] {
            // With c.jpg not yet stored, the click is known to come before the download has
            // finished.
            duringRequest = !QFile::exists(QString::fromStdString(Folder() + "/c.jpg"));
            EXPECT_EQ(MainForm->DlButton->Caption(), "Отменить");
            // A click nested inside the one that started the job: the same button now runs Cancel.
            MainForm->DlButton->Click();
            EXPECT_TRUE(MainForm->CancelRequested()) << "taken at once";
        });
    MainForm->DlButton->Click();
    EXPECT_TRUE(third.Fired());
    EXPECT_TRUE(duringRequest);
    // Cancelling lets the photo under way finish, so c.jpg counts as the third; the fourth is
    // never requested.
    EXPECT_EQ(MainForm->StatusLabel->Caption(), "Отменено! Скачано 3 изображений");
    EXPECT_EQ(Files(), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(Requests("/photos/3.jpg"), 0);
    ExpectIdle();
}

TEST_F(LegacyWindow, AboutDuringARequestHoldsTheJobUntilItIsClosed) {
    Serve({"a", "b", "c"}, 3);
    Stall(1, 200ms);
    PrepareJob();
    bool heldWhileShown = false;
    // The server has the second photo's request and holds its answer: the request waits.
    uitest::WhenTrue second(
        [this] {
            return MainForm->StatusLabel->Caption() == texts::PhotoStatus(2, 3) &&
                   Requests("/photos/1.jpg") == 1;
        },
        [&] { MainForm->AboutButton->Click(); });
    // A second watcher is needed because the About click does not return while the modal box is
    // open; this one closes it from inside.
    uitest::WhenTrue shown([] { return AboutBox->isVisible() && AboutBox->Modal(); },
                           [&] {
                               // Longer than the stalled answer takes: the job still waits.
                               uitest::WaitFor([] { return false; }, 600);
                               // The answer has long been due, yet the status still shows photo 2,
                               // b.jpg is not stored and photo 3 has not been requested.
                               heldWhileShown =
                                   MainForm->StatusLabel->Caption() == texts::PhotoStatus(2, 3) &&
                                   !QFile::exists(QString::fromStdString(Folder() + "/b.jpg")) &&
                                   Requests("/photos/2.jpg") == 0;
                               AboutBox->Button1->Click();
                           });
    MainForm->DlButton->Click();
    EXPECT_TRUE(shown.Fired());
    EXPECT_TRUE(heldWhileShown);
    EXPECT_EQ(MainForm->StatusLabel->Caption(), "Готово. Скачано 3 изображений");
    EXPECT_FALSE(AboutBox->isVisible());
    ExpectIdle();
}

TEST_F(LegacyWindow, ExitDuringAJobAbandonsThePhotoUnderWayAndLeavesNothingPartial) {
    // Ten photos, each answered a second after its request.
    Serve({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}, 4);
    for (int k = 0; k < 10; ++k)
        Stall(k, 1000ms);
    PrepareJob();
    QTemporaryDir pageFolder;
    // Sends temporary files to an empty folder of the test's own, so that a leftover page file can
    // be seen at the end.
    const agtest::ScopedVariable tmpdir("TMPDIR", pageFolder.path().toStdString());
    uitest::WhenTrue second(
        [this] {
            return MainForm->StatusLabel->Caption() == texts::PhotoStatus(2, 10) &&
                   Requests("/photos/1.jpg") == 1;
        },
        [] { MainForm->ExitButton->Click(); });
    std::vector<uitest::ShownBox> boxes;
    {
        // Lives only around the click and closes any message box that would otherwise block it;
        // its records are copied out before it goes.
        uitest::MessageBoxCloser closer;
        MainForm->DlButton->Click();
        boxes = closer.boxes;
    }
    EXPECT_TRUE(second.Fired());
    EXPECT_TRUE(app_.Terminated());
    // front() is evaluated only when the check fails, that is, when there is at least one box.
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    // Photo 2 was under way and is not stored; photo 3 was never asked for.
    EXPECT_EQ(agtest::FileNames(Folder()), std::vector<std::string>{"a.jpg"})
        << "a staged photo was left behind";
    EXPECT_EQ(Requests("/photos/2.jpg"), 0);
    EXPECT_TRUE(QDir(pageFolder.path()).isEmpty()) << "the page file was left behind";
    ExpectIdle();
}

TEST_F(LegacyWindow, LostPhotosAreCountedAndListedInAWarningBox) {
    // Four photos on the pages, the album declares five, and the second answers 404.
    Serve({"a", "b", "c", "d"}, 2);
    const std::string page =
        ag::Utf8ToCp1251("<html>\n<div class=\"photoname\">5 фото</div>\n"
                         "  <a href=\"/image.php?id=0\"><img src=\"/photos/thumbnail/0.jpg\"></a>\n"
                         "  <b class=notitle>a</b>\n"
                         "  <a href=\"/image.php?id=1\"><img src=\"/photos/thumbnail/1.jpg\"></a>\n"
                         "  <b class=notitle>b</b>\n</html>\n");
    server_.Add("/album.php?id=42", LoopbackServer::Reply::Ok(page));
    server_.Add("/photos/1.jpg", LoopbackServer::Reply::Status(404, "Not Found", "gone"));
    PrepareJob();
    std::vector<uitest::ShownBox> boxes;
    {
        uitest::MessageBoxCloser closer;
        MainForm->DlButton->Click();
        boxes = closer.boxes;
    }
    EXPECT_EQ(MainForm->StatusLabel->Caption(), "Готово. Скачано 3 изображений");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, TApplication::DefaultTitle(ExecutablePath()));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes[0].text, "Сохранено 3, пропущено 0, не сохранено 2");
    EXPECT_EQ(boxes[0].detail,
              "В альбоме заявлено 5 изображений, на его страницах найдено 4: 1 не скачать\n"
              "Не сохранено изображение 2 (b.jpg): 404 Not Found; адрес: /photos/1.jpg\n");
    ExpectIdle();
}

TEST_F(LegacyWindow, PhotoWhoseConnectionDropsIsListedAndTheJobGoesOn) {
    Serve({"a", "b", "c"}, 3);
    LoopbackServer::Reply dropped = LoopbackServer::Reply::Ok(std::string(40000, 'j'));
    dropped.dropAfter = 10000;
    server_.Add("/photos/1.jpg", dropped);
    PrepareJob();
    std::vector<uitest::ShownBox> boxes;
    {
        uitest::MessageBoxCloser closer;
        MainForm->DlButton->Click();
        boxes = closer.boxes;
    }
    EXPECT_EQ(MainForm->StatusLabel->Caption(), "Готово. Скачано 2 изображений");
    EXPECT_EQ(Files(), (std::vector<std::string>{"a.jpg", "c.jpg"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes[0].text, "Сохранено 2, пропущено 0, не сохранено 1");
    EXPECT_EQ(boxes[0].detail, "Не сохранено изображение 2 (b.jpg): соединение оборвалось до "
                               "конца ответа; адрес: /photos/1.jpg\n");
    ExpectIdle();
}

TEST_F(LegacyWindow, FailureIsShownUnderTheDefaultTitleAndTheNextJobRuns) {
    // The first page declares no photo count.
    server_.Add("/album.php?id=42", LoopbackServer::Reply::Ok("<html>nothing here</html>"));
    PrepareJob();
    std::vector<uitest::ShownBox> boxes;
    {
        uitest::MessageBoxCloser closer;
        MainForm->DlButton->Click();
        boxes = closer.boxes;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, TApplication::DefaultTitle(ExecutablePath()));
    // The title follows the executable's name, not a fixed program name.
    EXPECT_NE(boxes[0].title, "Albumgrab");
    EXPECT_NE(boxes[0].text.find("число фотографий"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    // The status line repeats the text of the box after a prefix, so the reason stays readable
    // once the box is closed.
    EXPECT_EQ(MainForm->StatusLabel->Caption(), "Ошибка: " + boxes[0].text);
    ExpectIdle();

    // Replaces the broken first page with a good one. The edits are still filled in, so a second
    // click is enough to show that a failed job leaves the window usable.
    Serve({"a"}, 1);
    MainForm->DlButton->Click();
    EXPECT_EQ(MainForm->StatusLabel->Caption(), "Готово. Скачано 1 изображений");
    ExpectIdle();
}

} // namespace
