// The start-up of albumgrab's windows, and the main window and the about box as laid out at
// start-up: places, sizes, texts, anchors, tab order, focus, title-bar buttons; the about box's
// history, placement and keys.

#include "albumgrab/Program.h"
#include "albumgrab/app/TAboutBox.h"
#include "albumgrab/app/TMainForm.h"
#include "albumgrab/cli/CommandLine.h"
#include "common/ui/TApplication.h"
#include "tests/support/CaseName.h"
#include "tests/ui/ControlLayout.h"
#include "tests/ui/StartUpRun.h"
#include "tests/ui/UiTestSupport.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using albumgrab::AboutBox;
using albumgrab::MainForm;
using namespace ag;

int gArgc = 1;
char gArg0[] = "albumgrab_window_tests";
char* gArgv[] = {gArg0, nullptr};

// Start-up as the program runs it, without the message loop.
class StartedProgram : public testing::Test {
protected:
    void SetUp() override {
        app_.Initialize();
        app_.SetTitle(albumgrab::kTitle);
        app_.CreateForm(MainForm);
        app_.CreateForm(AboutBox);
        MainForm->Show();
    }

    // Shows the about box by its button; `whileShown` runs once the box is up and must close
    // it (the box is closed afterwards in any case). False when the box never came up.
    bool ShowAbout(const std::function<void()>& whileShown) {
        bool seen = false;
        uitest::WhenTrue shown([] { return AboutBox->isVisible() && AboutBox->Modal(); },
                               [&] {
                                   seen = true;
                                   whileShown();
                                   if (AboutBox->ModalResult() == mrNone)
                                       AboutBox->Close();
                               });
        MainForm->AboutButton->Click();
        return seen;
    }

    TApplication app_{gArgc, gArgv};
};

class MainFormLayout : public StartedProgram,
                       public testing::WithParamInterface<uitest::ControlLayout> {};

TEST_P(MainFormLayout, ControlHasItsPlaceSizeAnchorsAndText) {
    uitest::ExpectLaidOut(GetParam(), MainForm);
}

std::vector<uitest::ControlLayout> MainFormRows() {
    std::vector<uitest::ControlLayout> rows = uitest::DownloadFormLayout(MainForm, 165);
    rows.push_back({"CheckBox1", [] { return MainForm->CheckBox1; }, QRect(8, 144, 305, 17),
                    akLeft | akTop, [] { return MainForm->CheckBox1->Caption(); },
                    "Не трогать уже скачанные файлы", false});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Start, MainFormLayout, testing::ValuesIn(MainFormRows()),
                         agtest::CaseName<MainFormLayout::ParamType>);

TEST(AlbumgrabStartUp, TitlesTheApplicationAlbumgrabAndEndsWithTheExitButton) {
    const uitest::StartUpSeen seen =
        uitest::RunStartUpToExit(gArgc, gArgv, albumgrab::Description(), MainForm, AboutBox);
    EXPECT_EQ(seen.status, 0);
    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(seen.formsUp);
    EXPECT_EQ(seen.title, "Albumgrab");
    EXPECT_EQ(seen.desktopId, "io.github.albumgrab.albumgrab")
        << "the name of the program's desktop file";
    EXPECT_TRUE(seen.formsGone) << "the windows are gone with the application";
}

TEST_F(StartedProgram, WindowsShowAlbumgrabsOwnIcon) {
    uitest::ExpectProgramIcon("io.github.albumgrab.albumgrab");
}

TEST_F(StartedProgram, MainWindowIsFixedWithoutMaximiseAtItsDesignedPlace) {
    EXPECT_EQ(MainForm->Caption(), "Tarnel Albumgrab 0.45");
    EXPECT_EQ(MainForm->size(), QSize(320, 197));
    EXPECT_EQ(MainForm->minimumSize(), QSize(320, 197));
    EXPECT_EQ(MainForm->maximumSize(), QSize(320, 197));
    EXPECT_EQ(MainForm->pos(), QPoint(198, 100));
    const Qt::WindowFlags flags = MainForm->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_EQ(app_.MainForm(), MainForm);
    EXPECT_EQ(app_.Title(), "Albumgrab");
}

TEST_F(StartedProgram, StartsIdleWithAnEmptySmoothBarAndNothingTicked) {
    ag::TProgressBar* bar = MainForm->FullProgressBar;
    EXPECT_EQ(bar->Min(), 0);
    EXPECT_EQ(bar->Max(), 100);
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_EQ(bar->Step(), 1);
    EXPECT_TRUE(bar->Smooth());
    EXPECT_EQ(bar->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(MainForm->CheckBox1->Checked());
    EXPECT_FALSE(MainForm->CancelRequested());
    EXPECT_FALSE(AboutBox->isVisible());
}

TEST_F(StartedProgram, EditsHoldAnExampleAlbumAndItsFolderInPictures) {
    const std::string album = MainForm->AlbumEdit->Text();
    const std::string prefix = std::string(albumgrab::kExampleSite) + "/users/";
    ASSERT_EQ(album.substr(0, prefix.size()), prefix);
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^([A-Za-z0-9_]+)/([0-9]+)/$"))
            .match(QString::fromStdString(album.substr(prefix.size())));
    ASSERT_TRUE(match.hasMatch()) << album;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    EXPECT_EQ(QString::fromStdString(MainForm->mFolderEdit->Text()),
              pictures + "/" + match.captured(1) + "_" + match.captured(2) + "/");
}

TEST_F(StartedProgram, FocusStartsInAlbumEditAndTabVisitsInTheDesignedOrder) {
    EXPECT_EQ(MainForm->focusWidget(), MainForm->AlbumEdit);
    std::vector<QWidget*> visited;
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(MainForm->focusWidget(), Qt::Key_Tab);
        visited.push_back(MainForm->focusWidget());
    }
    EXPECT_EQ(visited, (std::vector<QWidget*>{MainForm->DlButton, MainForm->ExitButton,
                                              MainForm->AboutButton, MainForm->mFolderEdit,
                                              MainForm->CheckBox1, MainForm->AlbumEdit}));
}

TEST_F(StartedProgram, EnterAndEscInTheEditsPressNoButton) {
    QSignalSpy download(MainForm->DlButton, &QPushButton::clicked);
    QSignalSpy about(MainForm->AboutButton, &QPushButton::clicked);
    QSignalSpy exit(MainForm->ExitButton, &QPushButton::clicked);
    for (QWidget* edit : {static_cast<QWidget*>(MainForm->AlbumEdit),
                          static_cast<QWidget*>(MainForm->mFolderEdit)}) {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Escape);
    }
    EXPECT_EQ(download.count() + about.count() + exit.count(), 0);
    EXPECT_FALSE(app_.Terminated());
    EXPECT_EQ(MainForm->StatusLabel->Caption(), "Введите данные и нажмите \"Скачать\"...");
}

TEST_F(StartedProgram, AboutBoxLayout) {
    EXPECT_EQ(AboutBox->Caption(), "О программе");
    EXPECT_EQ(AboutBox->size(), QSize(420, 296));
    EXPECT_EQ(AboutBox->minimumSize(), AboutBox->maximumSize());
    EXPECT_FALSE(AboutBox->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(AboutBox->windowFlags() & Qt::WindowMinimizeButtonHint);

    EXPECT_EQ(AboutBox->Label1->Caption(), "Tarnel Albumgrab 0.45");
    EXPECT_EQ(AboutBox->Label1->pos(), QPoint(8, 8));
    EXPECT_TRUE(AboutBox->Label1->font().bold());
    EXPECT_EQ(AboutBox->Label1->font().pointSize(), 10);
    EXPECT_EQ(AboutBox->Label2->geometry(), QRect(8, 32, 409, 57));
    EXPECT_TRUE(AboutBox->Label2->WordWrap());
    EXPECT_NE(AboutBox->Label2->Caption().find("фотохостинг"), std::string::npos);
    EXPECT_EQ(AboutBox->Label6->geometry(), QRect(8, 88, 409, 145));
    EXPECT_TRUE(AboutBox->Label6->WordWrap());
    EXPECT_EQ(AboutBox->Label3->pos(), QPoint(8, 240));
    EXPECT_NE(AboutBox->Label3->Caption().find("2006"), std::string::npos);
    EXPECT_EQ(AboutBox->Label4->pos(), QPoint(8, 256));
    EXPECT_EQ(AboutBox->Label4->Caption().rfind("e-mail: ", 0), 0u);
    EXPECT_EQ(AboutBox->Label5->pos(), QPoint(8, 272));
    EXPECT_EQ(AboutBox->Label5->Caption().rfind("icq # ", 0), 0u);
    EXPECT_EQ(AboutBox->Button1->geometry(), QRect(264, 264, 153, 25));
    EXPECT_EQ(AboutBox->Button1->Caption(), "Закрыть окно");
    EXPECT_EQ(AboutBox->Button1->ModalResult(), mrOk);
    for (QWidget* child : AboutBox->findChildren<QWidget*>())
        if (child != AboutBox->Button1) {
            EXPECT_EQ(child->focusPolicy(), Qt::NoFocus) << child->metaObject()->className();
        }
    EXPECT_EQ(AboutBox->Label4->font().pointSize(), 8);
}

TEST_F(StartedProgram, AboutTextsFitTheirLabelsInThePlatformFont) {
    for (TLabel* label : {AboutBox->Label2, AboutBox->Label6})
        EXPECT_LE(label->heightForWidth(label->width()), label->height()) << label->Caption();
    for (TLabel* label : {AboutBox->Label1, AboutBox->Label3, AboutBox->Label4, AboutBox->Label5})
        EXPECT_LE(label->x() + label->width(), AboutBox->Button1->x()) << label->Caption();
}

TEST(VersionHistory, HasEightLinesWithTheFixedOnesAsWritten) {
    const QStringList lines = QString::fromUtf8(albumgrab::VersionHistoryText).split('\n');
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], QStringLiteral("История версий:"));
    EXPECT_EQ(lines[1], QStringLiteral("0.1 - начальная версия. Скачивать может."));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("0.2 - ")));
    EXPECT_EQ(lines[3], QStringLiteral("0.3 - очередная погоня за изменениями."));
    EXPECT_EQ(lines[4],
              QStringLiteral("0.4 - программа переведена на аппарат регулярных выражений."));
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("0.45 - ")));
    EXPECT_FALSE(lines[6].isEmpty());
    EXPECT_EQ(lines[7], QStringLiteral("P.S: программа не является вредоносной, создавалась "
                                       "исключительно в образовательных целях. Это так, для "
                                       "галочки."));
    EXPECT_FALSE(QString::fromUtf8(albumgrab::VersionHistoryText).contains('\r'));
}

TEST_F(StartedProgram, AboutBoxShowsTheSameHistoryEveryTimeAndOpensWhereItWasLast) {
    std::vector<std::string> histories;
    std::vector<QWidget*> focused;
    QPoint firstPlace;
    QPoint mainCentre;
    ASSERT_TRUE(ShowAbout([&] {
        histories.push_back(AboutBox->Label6->Caption());
        focused.push_back(AboutBox->focusWidget());
        firstPlace = AboutBox->geometry().center();
        mainCentre = MainForm->geometry().center();
        AboutBox->move(30, 40);
        AboutBox->Button1->Click();
    }));
    MainForm->move(500, 400);
    QPoint secondPlace;
    for (int showing = 0; showing < 2; ++showing) {
        ASSERT_TRUE(ShowAbout([&] {
            histories.push_back(AboutBox->Label6->Caption());
            focused.push_back(AboutBox->focusWidget());
            secondPlace = AboutBox->pos();
            AboutBox->Button1->Click();
        }));
    }

    EXPECT_EQ(firstPlace, mainCentre);
    EXPECT_EQ(secondPlace, QPoint(30, 40));
    EXPECT_EQ(histories, std::vector<std::string>(3, albumgrab::VersionHistoryText));
    EXPECT_EQ(focused, std::vector<QWidget*>(3, AboutBox->Button1));
    EXPECT_FALSE(AboutBox->isVisible());
    EXPECT_FALSE(app_.Terminated());
}

struct AboutKeyCase {
    const char* name;
    std::function<void()> act;
    bool closes;
};

using agtest::PrintTo;

class AboutBoxClosing : public StartedProgram, public testing::WithParamInterface<AboutKeyCase> {};

TEST_P(AboutBoxClosing, OnlyTheButtonAndTheCloseBoxCloseIt) {
    bool closedByAct = false;
    ASSERT_TRUE(ShowAbout([&] {
        GetParam().act();
        closedByAct = AboutBox->ModalResult() != mrNone;
    }));
    EXPECT_EQ(closedByAct, GetParam().closes);
    EXPECT_FALSE(AboutBox->isVisible());
    EXPECT_FALSE(app_.Terminated());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, AboutBoxClosing,
    testing::Values(
        AboutKeyCase{"Esc", [] { QTest::keyClick(AboutBox->Button1, Qt::Key_Escape); }, false},
        AboutKeyCase{"EscOnBox", [] { QTest::keyClick(AboutBox, Qt::Key_Escape); }, false},
        AboutKeyCase{"Enter", [] { QTest::keyClick(AboutBox->Button1, Qt::Key_Return); }, true},
        AboutKeyCase{"Space", [] { QTest::keyClick(AboutBox->Button1, Qt::Key_Space); }, true},
        AboutKeyCase{"CloseBox", [] { AboutBox->close(); }, true}),
    agtest::CaseName<AboutKeyCase>);

} // namespace
