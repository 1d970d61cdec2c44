// The window layer: dispatch and the exception display, modal showing, closing, keys, tab
// order, anchors, placement, the progress bar's range and the default title.

#include "common/ui/TApplication.h"
#include "common/ui/TButton.h"
#include "common/ui/TCheckBox.h"
#include "common/ui/TEdit.h"
#include "common/ui/TForm.h"
#include "common/ui/TLabel.h"
#include "common/ui/TProgressBar.h"
#include "tests/ui/UiTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace ag;

// Static storage, so the command line outlives the applications built from it here.
int gArgc = 1;
char gArg0[] = "ui_tests";
// Ends in a null pointer like main's argv; gArgc does not count that entry.
char* gArgv[] = {gArg0, nullptr};

// GoogleTest builds a new fixture for each test, so each starts with its own application, which is
// destroyed when the test ends.
class WindowLayer : public testing::Test {
protected:
    void SetUp() override {
        app_.Initialize();
        app_.SetTitle("Layer");
    }
    TApplication app_{gArgc, gArgv};
};

// A small form with a control of each kind, as a program's window would build it.
class SampleForm : public TForm {
public:
    // The tab order is edit, second, first, check, bar: second precedes first although it is
    // created later and stands to its right. Passing this makes the form the owner of the
    // controls, so nothing here deletes them.
    SampleForm() {
        SetClientSize(200, 120);
        edit = new TEdit(this);
        edit->SetBounds(8, 8, 100, 21);
        edit->SetTabOrder(0);
        first = new TButton(this);
        first->SetBounds(8, 40, 60, 25);
        first->SetCaption("First");
        first->SetTabOrder(2);
        second = new TButton(this);
        second->SetBounds(80, 40, 60, 25);
        second->SetCaption("Second");
        second->SetTabOrder(1);
        check = new TCheckBox(this);
        check->SetBounds(8, 70, 100, 17);
        check->SetTabOrder(3);
        bar = new TProgressBar(this);
        bar->SetBounds(8, 95, 100, 17);
        bar->SetTabOrder(4);
        label = new TLabel(this);
        label->SetBounds(120, 8, 10, 13);
        label->SetCaption("Label");
    }
    // Set once in the constructor and valid as long as the form lives.
    TEdit* edit;
    TButton* first;
    TButton* second;
    TCheckBox* check;
    TProgressBar* bar;
    TLabel* label;
};

// Click() has to return normally although the handler throws, or the test itself would end with
// the exception. A value that is not a std::exception, here 42, still reaches OnException, with an
// empty message.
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
    // Replacing the throwing handler and clicking again shows that dispatch still works after two
    // failures.
    form->first->OnClick = [&](TObject*) { ++later; };
    form->first->Click();

    EXPECT_EQ(shown, (std::vector<std::string>{"page failed", ""}));
    EXPECT_EQ(later, 1);
}

// OnException is left unset here, so the failure goes to the built-in message box, whose caption
// is the application title and whose single button is OK.
TEST_F(WindowLayer, DefaultDisplayIsAnErrorBoxCaptionedWithTheTitle) {
    auto* form = app_.CreateForm<SampleForm>();
    app_.SetTitle("Albumgrab");
    form->first->OnClick = [](TObject*) {
        throw ag::Exception("Socket Error # 111\r\nConnection refused");
    };
    // Has to be alive before the click: the box blocks inside Click() until the closer's timer
    // presses OK.
    uitest::MessageBoxCloser closer;

    form->first->Click();

    ASSERT_EQ(closer.boxes.size(), 1u);
    EXPECT_EQ(closer.boxes[0].title, "Albumgrab");
    // The box text has its CR LF reduced to a line feed.
    EXPECT_EQ(closer.boxes[0].text, "Socket Error # 111\nConnection refused");
    EXPECT_EQ(closer.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(closer.boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

// Assigning OnClick from within the handler must not destroy the closure that is still running;
// the new handler takes over from the next click.
TEST_F(WindowLayer, HandlerMayRebindItsOwnButtonWhileItRuns) {
    auto* form = app_.CreateForm<SampleForm>();
    std::vector<std::string> calls;
    const std::string firstName(100, 'a'); // held on the heap by the handler's closure
    form->first->OnClick = [&, firstName](TObject* sender) {
        form->first->OnClick = [&](TObject*) { calls.push_back("rebound"); };
        // Uses the captured copy after the rebind, which is where a closure destroyed too early
        // would fail.
        calls.push_back(firstName.substr(0, 1));
        EXPECT_EQ(sender, form->first);
    };

    form->first->Click();
    form->first->Click();

    EXPECT_EQ(calls, (std::vector<std::string>{"a", "rebound"}));
}

// One ProcessMessages() call runs the observer and then dispatches what is queued, giving pump
// before click.
TEST_F(WindowLayer, ProcessMessagesDispatchesQueuedClicksAfterTheObserver) {
    auto* form = app_.CreateForm<SampleForm>();
    form->Show();
    std::vector<std::string> order;
    form->first->OnClick = [&](TObject*) { order.push_back("click"); };
    app_.OnProcessMessages = [&] { order.push_back("pump"); };
    // The press and release stay in the queue until ProcessMessages() delivers them, so the
    // handler has not run yet at this point.
    uitest::PostClick(form->first);

    app_.ProcessMessages();

    EXPECT_EQ(order, (std::vector<std::string>{"pump", "click"}));
}

// Two modal showings of the same form, with a different result each time: mrOk from the button,
// then mrCancel from the close box. The second shows that the earlier result does not linger.
TEST_F(WindowLayer, ModalShowingEndsByButtonResultOrByCloseBox) {
    app_.CreateForm<SampleForm>(); // the main form
    auto* box = app_.CreateForm<SampleForm>();
    box->first->SetModalResult(mrOk);

    // ShowModal() blocks, so the click is scheduled first and runs in the modal event loop.
    QTimer::singleShot(0, box, [&] { box->first->Click(); });
    EXPECT_EQ(box->ShowModal(), mrOk);
    EXPECT_FALSE(box->isVisible());

    QTimer::singleShot(0, box, [&] { box->close(); }); // the close box
    EXPECT_EQ(box->ShowModal(), mrCancel);
    EXPECT_FALSE(box->isVisible());
    // Closing box does not end the application, because the form created before it is the main
    // one.
    EXPECT_FALSE(app_.Terminated());

    box->Show();
    // The form is already on screen from Show(), and showing it modally in that state throws.
    EXPECT_THROW(box->ShowModal(), EInvalidOperation);
}

// The same click is tried three times, before, during and after the modal showing of box; main's
// handler counts the ones that get through.
TEST_F(WindowLayer, ModalFormBlocksUserInputToTheOtherWindows) {
    auto* main = app_.CreateForm<SampleForm>();
    auto* box = app_.CreateForm<SampleForm>();
    main->Show();
    int clicks = 0;
    main->first->OnClick = [&](TObject*) { ++clicks; };
    // Goes through main's native window, where Qt applies modal blocking. Calling Click() or
    // sending the event to the button would get past the block and count 3.
    const auto userClick = [&] {
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {},
                          main->first->geometry().center());
    };

    userClick();
    // Runs while box is modal, and closes it afterwards so that ShowModal() can return.
    QTimer::singleShot(0, box, [&] {
        userClick();
        box->Close();
    });
    box->ShowModal();
    userClick();

    EXPECT_EQ(clicks, 2); // before and after the modal showing, not during it
}

// Closing the main form only asks the loop to end. The handler that called Close() runs to its end
// with the window still on screen, and then Run() returns.
TEST_F(WindowLayer, ClosingTheMainFormEndsRunOnlyWhenTheHandlerHasReturned) {
    auto* main = app_.CreateForm<SampleForm>();
    std::vector<bool> visibleAfterClose;
    main->first->OnClick = [&](TObject*) {
        main->Close();
        // Pumping after the close gives a wrongly early hide a chance to happen; each pass records
        // true when the window is still visible.
        for (int pump = 0; pump < 3; ++pump) {
            app_.ProcessMessages();
            visibleAfterClose.push_back(main->isVisible());
        }
    };
    bool watchdog = false;
    // Queued before Run(), so the handler starts from within the message loop.
    QTimer::singleShot(0, main, [&] { main->first->Click(); });
    // Stops the loop after a minute if the close fails to, so that the test reports a failure
    // instead of hanging.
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

// The close box acts differently by role: other is hidden and the application goes on, while main
// stays visible and the application is marked as terminated.
TEST_F(WindowLayer, CloseBoxOfMainFormTerminatesButKeepsItOnScreen) {
    auto* main = app_.CreateForm<SampleForm>();
    auto* other = app_.CreateForm<SampleForm>();
    main->Show();
    other->Show();

    other->close();
    EXPECT_FALSE(other->isVisible());
    EXPECT_FALSE(app_.Terminated());

    main->close();
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(app_.Terminated());
}

// Neither button is a default button, so Enter acts on the one with the focus and not on the form
// as a whole.
TEST_F(WindowLayer, EnterPressesOnlyTheFocusedButtonAndEscNone) {
    auto* form = app_.CreateForm<SampleForm>();
    form->Show();
    QSignalSpy firstClicks(form->first, &QPushButton::clicked);
    QSignalSpy secondClicks(form->second, &QPushButton::clicked);

    // Both Enter keys and Escape are tried with the focus outside the buttons; the sum of 0 covers
    // both of them.
    form->edit->setFocus();
    QTest::keyClick(form->edit, Qt::Key_Return);
    QTest::keyClick(form->edit, Qt::Key_Enter);
    QTest::keyClick(form->edit, Qt::Key_Escape);
    EXPECT_EQ(firstClicks.count() + secondClicks.count(), 0);

    form->second->setFocus();
    QTest::keyClick(form->second, Qt::Key_Return);
    QTest::keyClick(form->second, Qt::Key_Escape);
    QTest::keyClick(form->second, Qt::Key_Space);
    EXPECT_EQ(firstClicks.count(), 0);
    // One click from Return and one from Space; the Escape between them gives none.
    EXPECT_EQ(secondClicks.count(), 2);
    EXPECT_FALSE(form->first->isDefault());
    EXPECT_FALSE(form->second->isDefault());
}

// Qt dialogs close on Escape by default; this form must stay open and modal until Close() is
// called, which gives mrCancel.
TEST_F(WindowLayer, EscDoesNotCloseAModalForm) {
    app_.CreateForm<SampleForm>(); // the main form
    auto* box = app_.CreateForm<SampleForm>();
    bool stillShownAfterEsc = false;
    QTimer::singleShot(0, box, [&] {
        // Tried first where the user's key would land, or on the form when nothing has the focus,
        // and then on the form directly.
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
        QTest::keyClick(box, Qt::Key_Escape);
        // Has to be read before Close(), since afterwards the form is hidden in any case.
        stillShownAfterEsc = box->isVisible() && box->Modal();
        box->Close();
    });
    EXPECT_EQ(box->ShowModal(), mrCancel);
    EXPECT_TRUE(stillShownAfterEsc);
}

// Tab follows the TabOrder values and not the order of creation, and a control whose tab stop is
// off is passed over.
TEST_F(WindowLayer, TabVisitsControlsByTabOrderAndSkipsThoseWithoutTabStop) {
    auto* form = app_.CreateForm<SampleForm>();
    form->Show();
    ASSERT_EQ(form->focusWidget(), form->edit); // the first in the tab order

    std::vector<QWidget*> visited;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(form->focusWidget(), Qt::Key_Tab);
        visited.push_back(form->focusWidget());
    }
    // Four presses from edit make a full round: orders 1, 2 and 3, then back to 0. The progress
    // bar, with order 4, is not a stop.
    EXPECT_EQ(visited, (std::vector<QWidget*>{form->second, form->first, form->check, form->edit}));

    // The form is hidden and shown again after the change and the focus is put back on edit, so
    // that the count of presses starts from a known place.
    form->first->SetTabStop(false);
    form->Hide();
    form->Show();
    form->edit->setFocus();
    QTest::keyClick(form->edit, Qt::Key_Tab);
    QTest::keyClick(form->focusWidget(), Qt::Key_Tab);
    // Two presses now go from edit to second to check, where the second press led to first before.
    EXPECT_EQ(form->focusWidget(), form->check);
}

struct AnchorCase {
    const char* name;
    TAnchors anchors;
    QRect expected; // after the client area grows from 200 x 120 to 240 x 140
};

// Keeps GoogleTest's messages to the case name instead of a dump of the struct's bytes.
void PrintTo(const AnchorCase& c, std::ostream* os) {
    *os << c.name;
}

// Joins the application fixture with a parameter, so each case runs with a fresh application and
// form.
class Anchors : public WindowLayer, public testing::WithParamInterface<AnchorCase> {};

// The form is shown at its design size and then enlarged by 40 x 20. A button at 50, 30 of 60 x 20
// has 90 free to its right and 70 below, and an anchored edge has to keep its distance.
TEST_P(Anchors, ControlFollowsTheEdgesItIsAnchoredTo) {
    auto* form = app_.CreateForm<TForm>();
    form->SetClientSize(200, 120);
    auto* button = new TButton(form);
    button->SetBounds(50, 30, 60, 20);
    button->SetAnchors(GetParam().anchors);
    form->Show();

    form->resize(240, 140);
    // Lets pending events from the resize run before the button's geometry is read.
    QCoreApplication::processEvents();

    EXPECT_EQ(button->geometry(), GetParam().expected);
}

// An edge that is anchored on both sides stretches: width 60 + 40 = 100, height 20 + 20 = 40.
// Anchored on the far side alone, the button moves instead, to 50 + 40 = 90 and 30 + 20 = 50. With
// no anchors its centre stays at 40% of the width (96 of 240, left 66) and a third of the height
// (top 36, fraction dropped).
INSTANTIATE_TEST_SUITE_P(
    Layer, Anchors,
    testing::Values(
        AnchorCase{"LeftTop", akLeft | akTop, QRect(50, 30, 60, 20)},
        AnchorCase{"LeftTopRight", akLeft | akTop | akRight, QRect(50, 30, 100, 20)},
        AnchorCase{"RightBottom", akRight | akBottom, QRect(90, 50, 60, 20)},
        AnchorCase{"LeftRightBottom", akLeft | akRight | akBottom, QRect(50, 50, 100, 20)},
        AnchorCase{"AllFour", akLeft | akTop | akRight | akBottom, QRect(50, 30, 100, 40)},
        AnchorCase{"NoneKeepsCentreShare", 0, QRect(66, 36, 60, 20)}),
    [](const testing::TestParamInfo<AnchorCase>& info) { return std::string(info.param.name); });

// The button is placed before the form gets its size, as a form's constructor may do, and has to
// stay there although it is anchored to the far edges.
TEST_F(WindowLayer, SettingTheClientSizeByDesignMovesNoAnchoredControl) {
    auto* form = app_.CreateForm<TForm>();
    auto* button = new TButton(form);
    button->SetBounds(240, 165, 75, 25);
    button->SetAnchors(akRight | akBottom);
    // This leaves 5 to the right of the button and 7 below it, and it is from this size that
    // anchoring counts.
    form->SetClientSize(320, 197);
    form->Show();
    QCoreApplication::processEvents();
    EXPECT_EQ(button->geometry(), QRect(240, 165, 75, 25));
}

// Compares two labels on one form: the first is sized by its caption, the second by SetBounds().
TEST_F(WindowLayer, AutoSizeLabelFitsItsTextAndFixedLabelKeepsItsBounds) {
    auto* form = app_.CreateForm<TForm>();
    auto* autoLabel = new TLabel(form);
    autoLabel->SetBounds(8, 8, 20, 13);
    autoLabel->SetCaption("Получение информации: страница 100 из 100 ...");
    auto* fixedLabel = new TLabel(form);
    // Has to come before the bounds and the caption, or the text could change the size that the
    // test expects to stay at 50 x 40.
    fixedLabel->SetAutoSize(false);
    fixedLabel->SetWordWrap(true);
    fixedLabel->SetBounds(8, 30, 50, 40);
    fixedLabel->SetCaption("a long text that needs several lines at this width");

    const QFontMetrics metrics(autoLabel->font());
    EXPECT_EQ(autoLabel->pos(), QPoint(8, 8));
    // A lower bound rather than an exact width, since a label may add space around its text.
    EXPECT_GE(autoLabel->width(),
              metrics.horizontalAdvance(QString::fromStdString(autoLabel->Caption())));
    EXPECT_GE(autoLabel->height(), metrics.height());
    EXPECT_EQ(fixedLabel->geometry(), QRect(8, 30, 50, 40));
    EXPECT_EQ(autoLabel->textFormat(), Qt::PlainText);
}

// The value expected in expectedPosition is position limited to the range 0 to max.
struct ProgressCase {
    const char* name;
    int max;
    int position;
    int expectedPosition;
};

// Shows a failing case by its name.
void PrintTo(const ProgressCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgressRange : public WindowLayer, public testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressRange, PositionStaysWithinTheRange) {
    auto* form = app_.CreateForm<TForm>();
    auto* bar = new TProgressBar(form);
    bar->SetPosition(0);
    // Set before the position under test, so that the clamping uses this maximum and not the
    // default one.
    bar->SetMax(GetParam().max);
    bar->SetPosition(GetParam().position);

    EXPECT_EQ(bar->Position(), GetParam().expectedPosition);
    EXPECT_EQ(bar->Max(), GetParam().max);
    // Never the toolkit's busy indicator, which an empty range would show.
    EXPECT_LT(bar->minimum(), bar->maximum());
    // For a maximum of 0 the widget needs a made-up, non-empty range, so its value is checked to
    // be 0, which draws an empty bar.
    EXPECT_EQ(bar->value(), GetParam().max == 0 ? 0 : GetParam().expectedPosition);
}

// BeyondMax limits 4 to 3, Negative lifts -1 to 0, and EmptyRange limits 1 to 0 because its
// maximum is 0.
INSTANTIATE_TEST_SUITE_P(
    Layer, ProgressRange,
    testing::Values(ProgressCase{"Within", 3, 2, 2}, ProgressCase{"AtMax", 3, 3, 3},
                    ProgressCase{"BeyondMax", 3, 4, 3}, ProgressCase{"Negative", 3, -1, 0},
                    ProgressCase{"EmptyRange", 0, 1, 0}),
    [](const testing::TestParamInfo<ProgressCase>& info) { return std::string(info.param.name); });

// The position is clamped when the maximum changes, not just when the position is set: 80 becomes
// 5. StepIt() at the maximum leaves it there.
TEST_F(WindowLayer, LoweringMaxClampsThePosition) {
    auto* form = app_.CreateForm<TForm>();
    auto* bar = new TProgressBar(form);
    bar->SetPosition(80);
    bar->SetMax(5);
    EXPECT_EQ(bar->Position(), 5);
    bar->StepIt();
    EXPECT_EQ(bar->Position(), 5);
}

// Centring applies to the first showing; after that the form stays where it was moved to, even
// when main has moved as well.
TEST_F(WindowLayer, MainFormCenterPlacesOnceThenTheFormKeepsItsPlace) {
    auto* main = app_.CreateForm<SampleForm>();
    auto* box = app_.CreateForm<SampleForm>();
    main->SetClientSize(300, 200);
    main->move(100, 50);
    main->Show();
    box->SetClientSize(100, 80);
    box->SetPosition(TPosition::MainFormCenter);

    box->Show();
    // With client areas of 300 x 200 and 100 x 80, box starts 100 to the right of and 60 below
    // main's corner.
    EXPECT_EQ(box->geometry().center(), main->geometry().center());
    box->move(20, 30);
    box->Hide();
    // Puts main's centre elsewhere, so that centring box again would move it away from 20, 30.
    main->move(400, 300);
    box->Show();
    EXPECT_EQ(box->pos(), QPoint(20, 30));
}

// Builds its own application instead of using the fixture, because the checks at the end need it
// destroyed within the test.
TEST(CreateForm, SetsTheReferenceRunsOnCreateAndTheFirstIsMain) {
    struct CreatedForm : TForm {
        CreatedForm() {
            // The handler exists only from here on, so a count of 1 means that CreateForm raised
            // OnCreate after the constructor, and once.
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
        // Declared before the application, so it is destroyed after it.
        int argc = 1;
        TApplication app(argc, gArgv);
        app.Initialize();
        app.CreateForm(first);
        app.CreateForm(second);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(app.MainForm(), first);
        EXPECT_EQ(first->creations, 1);
        EXPECT_TRUE(second->createdWithSelf);
    }
    // The application has destroyed both forms and cleared the caller's variables, which leaves no
    // dangling pointers. This is why the variables have to outlive the application.
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
}

// Looks at which sizes the icon offers, not at its pixels; further sizes would not fail the test.
TEST_F(WindowLayer, InitializeGivesTheSharedIcon) {
    const QIcon icon = QApplication::windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    // Each missing size is reported by itself, since EXPECT does not stop the loop.
    for (int size : {16, 32, 48, 64, 128, 256})
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
}

struct TitleCase {
    const char* path;
    const char* title;
};

// Prints the path with the expected title, as these cases have no name.
void PrintTo(const TitleCase& c, std::ostream* os) {
    *os << c.path << " -> " << c.title;
}

class DefaultTitle : public testing::TestWithParam<TitleCase> {};

TEST_P(DefaultTitle, IsTheFileNameCutAtTheFirstDotInTitleCase) {
    EXPECT_EQ(TApplication::DefaultTitle(GetParam().path), GetParam().title);
}

// The folder is removed first, so the dot in /a.b does no harm, and then the name is cut at its
// first dot: MyGRAB.Tool.exe gives MyGRAB and then Mygrab. The Cyrillic case needs lowering by
// character, not by byte. With .hidden nothing stands before the dot, so the title is empty.
INSTANTIATE_TEST_SUITE_P(Layer, DefaultTitle,
                         testing::Values(TitleCase{"/opt/MyGRAB.Tool", "Mygrab"},
                                         TitleCase{"/opt/bin/MyGRAB.Tool.exe", "Mygrab"},
                                         TitleCase{"/usr/bin/albumgrab-legacy", "albumgrab-legacy"},
                                         TitleCase{"ALBUMGRAB", "Albumgrab"},
                                         TitleCase{"/a.b/Tool", "Tool"},
                                         TitleCase{"/x/ФОТО.Граб", "Фото"},
                                         TitleCase{"/x/.hidden", ""}));

// Checks the title in a real process, which the parameterised cases cannot do: they pass a path
// in. The probe prints its title and a newline.
TEST(DefaultTitleOfProcess, ComesFromTheRunningExecutablesFileName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("MyGRAB.Tool"));
    // The copy gets the new name and keeps the permission to run; its folder and contents are
    // removed with dir.
    ASSERT_TRUE(QFile::copy(QStringLiteral(AG_TITLE_PROBE), copy));
    QProcess probe;
    probe.start(copy, {});
    // Also fails when the copy could not be started.
    ASSERT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_EQ(probe.readAllStandardOutput().toStdString(), "Mygrab\n");
}

} // namespace
