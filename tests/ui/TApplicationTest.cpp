// The application object: dispatch and the exception display, pumping, the end of the
// message loop, form creation, the built-in icon and the default title.

#include "common/ui/TApplication.h"
#include "tests/support/ChildProcess.h"
#include "tests/ui/SampleForm.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/WindowLayer.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace ag;
using uitest::SampleForm;
using uitest::WindowLayer;

// With OnException set, a throw inside OnClick does not leave Click(); the hook gets the message
// instead. The thrown 42 is no std::exception, so it arrives as one whose what() is empty.
TEST_F(WindowLayer, FailureLeavingAClickGoesToTheExceptionDisplayAndTheProgramGoesOn) {
    auto* form = app_.CreateForm<SampleForm>();
    std::vector<std::string> shown;
    app_.OnException = [&](const std::exception& error) { shown.push_back(error.what()); };
    int later = 0;
    form->first->OnClick = [](TObject*) { throw std::runtime_error("page failed"); };
    form->second->OnClick = [](TObject*) { throw 42; };
    form->edit->setText("x");

    form->first->Click();
    form->second->Click();
    // The third click checks that the button still dispatches after its earlier handler threw.
    form->first->OnClick = [&](TObject*) { ++later; };
    form->first->Click();

    EXPECT_EQ(shown, (std::vector<std::string>{"page failed", ""}));
    EXPECT_EQ(later, 1);
}

TEST_F(WindowLayer, DefaultDisplayIsAnErrorBoxCaptionedWithTheTitle) {
    auto* form = app_.CreateForm<SampleForm>();
    app_.SetTitle("Albumgrab");
    form->first->OnClick = [](TObject*) {
        throw ag::Exception("Socket Error # 111\r\nConnection refused");
    };
    // Created before the click, because the box runs its own event loop inside Click() and the
    // closer's timer is what ends it.
    uitest::MessageBoxCloser closer;

    form->first->Click();

    ASSERT_EQ(closer.boxes.size(), 1u);
    EXPECT_EQ(closer.boxes[0].title, "Albumgrab");
    // The CR LF in the message comes out as a bare line feed in the box.
    EXPECT_EQ(closer.boxes[0].text, "Socket Error # 111\nConnection refused");
    EXPECT_EQ(closer.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(closer.boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

TEST_F(WindowLayer, ProcessMessagesDispatchesQueuedClicksAfterTheObserver) {
    auto* form = app_.CreateForm<SampleForm>();
    form->Show();
    std::vector<std::string> order;
    form->first->OnClick = [&](TObject*) { order.push_back("click"); };
    // The observer is called before the queue is drained, so its entry comes first although the
    // click was already waiting.
    app_.OnProcessMessages = [&] { order.push_back("pump"); };
    uitest::PostClick(form->first);

    app_.ProcessMessages();

    EXPECT_EQ(order, (std::vector<std::string>{"pump", "click"}));
}

// Close() on the main form inside a handler must neither hide the window nor cut the handler
// short: it is still visible through three more pumps, and Run() returns after that.
TEST_F(WindowLayer, ClosingTheMainFormEndsRunOnlyWhenTheHandlerHasReturned) {
    auto* main = app_.CreateForm<SampleForm>();
    std::vector<bool> visibleAfterClose;
    main->first->OnClick = [&](TObject*) {
        main->Close();
        for (int pump = 0; pump < 3; ++pump) {
            app_.ProcessMessages();
            visibleAfterClose.push_back(main->isVisible());
        }
    };
    bool watchdog = false;
    // Fires once Run() starts processing events, so the click happens inside the message loop.
    QTimer::singleShot(0, main, [&] { main->first->Click(); });
    // Ends a Run() that would otherwise hang, turning it into a failed check after 60 seconds.
    QTimer::singleShot(60000, main, [&] {
        watchdog = true;
        app_.Terminate();
    });

    app_.Run();

    EXPECT_FALSE(watchdog);
    EXPECT_TRUE(app_.Terminated());
    EXPECT_EQ(visibleAfterClose, (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(main->isVisible()); // until the application object goes
}

TEST(CreateForm, SetsTheReferenceRunsOnCreateAndTheFirstIsMain) {
    struct CreatedForm : TForm {
        CreatedForm() {
            // Set in the constructor, so CreateForm has to raise the event after construction for
            // the counter to reach 1.
            OnCreate = [this](TObject* sender) {
                createdWithSelf = sender == this;
                ++creations;
            };
        }
        bool createdWithSelf = false;
        int creations = 0;
    };
    CreatedForm* first = nullptr;
    CreatedForm* second = nullptr;
    {
        int argc = 1;
        TApplication app(argc, uitest::LayerArguments());
        app.Initialize();
        app.CreateForm(first);
        app.CreateForm(second);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(app.MainForm(), first);
        EXPECT_EQ(first->creations, 1);
        EXPECT_TRUE(second->createdWithSelf);
    }
    // Destroying the application at the end of the block resets the variables that CreateForm
    // filled, so they are declared outside it.
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
}

TEST_F(WindowLayer, InitializeGivesTheBuiltInIcon) {
    uitest::ExpectProgramIcon("io.github.albumgrab.albumgrab");
}

struct TitleCase {
    const char* path;
    const char* title;
};

// GoogleTest picks this up to show the parameter in its messages.
void PrintTo(const TitleCase& c, std::ostream* os) {
    *os << c.path << " -> " << c.title;
}

class DefaultTitle : public testing::TestWithParam<TitleCase> {};

TEST_P(DefaultTitle, IsTheFileNameCutAtTheFirstDotInTitleCase) {
    EXPECT_EQ(TApplication::DefaultTitle(GetParam().path), GetParam().title);
}

// /opt/MyGRAB.Tool loses its folder, is cut to MyGRAB and becomes Mygrab. The expected titles keep
// the first character as it is and lower the rest, so albumgrab-legacy stays unchanged. A dot in a
// folder name, as in /a.b, does not cut, and a leading dot leaves an empty title.
INSTANTIATE_TEST_SUITE_P(Layer, DefaultTitle,
                         testing::Values(TitleCase{"/opt/MyGRAB.Tool", "Mygrab"},
                                         TitleCase{"/opt/bin/MyGRAB.Tool.exe", "Mygrab"},
                                         TitleCase{"/usr/bin/albumgrab-legacy", "albumgrab-legacy"},
                                         TitleCase{"ALBUMGRAB", "Albumgrab"},
                                         TitleCase{"/a.b/Tool", "Tool"},
                                         TitleCase{"/x/ФОТО.Граб", "Фото"},
                                         TitleCase{"/x/.hidden", ""}));

TEST(DefaultTitleOfProcess, ComesFromTheRunningExecutablesFileName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("MyGRAB.Tool"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(AG_TITLE_PROBE), copy));
    agtest::ChildOptions options;
    options.timeLimit = std::chrono::seconds(60);
    const agtest::ChildRun probe = agtest::RunChild(copy.toStdString(), options);
    ASSERT_TRUE(probe.started);
    ASSERT_FALSE(probe.killedOverTime);
    EXPECT_EQ(probe.exitCode, 0);
    EXPECT_EQ(probe.output, "Mygrab\n");
}

} // namespace
