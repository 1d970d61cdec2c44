// Forms: modal showing, the close box, keys and tab order, and placement.

#include "common/ui/TForm.h"
#include "tests/ui/SampleForm.h"
#include "tests/ui/WindowLayer.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace ag;
using uitest::SampleForm;
using uitest::WindowLayer;

// The first form created becomes the main one, so box is made second: closing it ends its modal
// showing, not the application.
TEST_F(WindowLayer, ModalShowingEndsByButtonResultOrByCloseBox) {
    app_.CreateForm<SampleForm>(); // the main form
    auto* box = app_.CreateForm<SampleForm>();
    box->first->SetModalResult(mrOk);

    // A zero timer fires inside the event loop that ShowModal() runs; a click before that call
    // would come too early to end it.
    QTimer::singleShot(0, box, [&] { box->first->Click(); });
    EXPECT_EQ(box->ShowModal(), mrOk);
    EXPECT_FALSE(box->isVisible());

    QTimer::singleShot(0, box, [&] { box->close(); }); // the close box
    EXPECT_EQ(box->ShowModal(), mrCancel);
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(app_.Terminated());

    // A form that is already visible cannot be shown modally.
    box->Show();
    EXPECT_THROW(box->ShowModal(), EInvalidOperation);
}

TEST_F(WindowLayer, ModalFormBlocksUserInputToTheOtherWindows) {
    auto* main = app_.CreateForm<SampleForm>();
    auto* box = app_.CreateForm<SampleForm>();
    main->Show();
    int clicks = 0;
    main->first->OnClick = [&](TObject*) { ++clicks; };
    // Sent to the window handle so that the click passes through Qt's window-level modal blocking;
    // one sent straight to the widget would skip it.
    const auto userClick = [&] {
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {},
                          main->first->geometry().center());
    };

    userClick();
    QTimer::singleShot(0, box, [&] {
        userClick();
        box->Close();
    });
    box->ShowModal();
    userClick();

    EXPECT_EQ(clicks, 2); // before and after the modal showing, not during it
}

TEST_F(WindowLayer, CloseBoxOfMainFormTerminatesButKeepsItOnScreen) {
    auto* main = app_.CreateForm<SampleForm>();
    auto* other = app_.CreateForm<SampleForm>();
    main->Show();
    other->Show();

    other->close();
    EXPECT_FALSE(other->isVisible());
    EXPECT_FALSE(app_.Terminated());

    // Closing the main form requests termination and leaves its window up, while closing other
    // just hid it.
    main->close();
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(app_.Terminated());
}

TEST_F(WindowLayer, EscDoesNotCloseAModalForm) {
    app_.CreateForm<SampleForm>(); // the main form
    auto* box = app_.CreateForm<SampleForm>();
    bool stillShownAfterEsc = false;
    QTimer::singleShot(0, box, [&] {
        // Escape goes to the focused control and then to the form itself; with no focused control
        // both go to the form.
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
        QTest::keyClick(box, Qt::Key_Escape);
        // Recorded inside the modal loop, since the form is hidden once ShowModal() returns.
        stillShownAfterEsc = box->isVisible() && box->Modal();
        box->Close();
    });
    EXPECT_EQ(box->ShowModal(), mrCancel);
    EXPECT_TRUE(stillShownAfterEsc);
}

TEST_F(WindowLayer, TabVisitsControlsByTabOrderAndSkipsThoseWithoutTabStop) {
    auto* form = app_.CreateForm<SampleForm>();
    form->Show();
    ASSERT_EQ(form->focusWidget(), form->edit); // the first in the tab order

    std::vector<QWidget*> visited;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(form->focusWidget(), Qt::Key_Tab);
        visited.push_back(form->focusWidget());
    }
    // From edit (0), Tab goes to second (1), first (2) and check (3), then wraps to edit: the bar
    // has order 4 but is not visited.
    EXPECT_EQ(visited, (std::vector<QWidget*>{form->second, form->first, form->check, form->edit}));

    form->first->SetTabStop(false);
    form->Hide();
    form->Show();
    form->edit->setFocus();
    QTest::keyClick(form->edit, Qt::Key_Tab);
    QTest::keyClick(form->focusWidget(), Qt::Key_Tab);
    // The first Tab lands on second as before, and the next passes over first to check.
    EXPECT_EQ(form->focusWidget(), form->check);
}

TEST_F(WindowLayer, MainFormCenterPlacesOnceThenTheFormKeepsItsPlace) {
    auto* main = app_.CreateForm<SampleForm>();
    auto* box = app_.CreateForm<SampleForm>();
    main->SetClientSize(300, 200);
    main->move(100, 50);
    main->Show();
    box->SetClientSize(100, 80);
    box->SetPosition(TPosition::MainFormCenter);

    box->Show();
    // A 100 x 80 form centred on a 300 x 200 one sits 100 right of and 60 below its top left
    // corner.
    EXPECT_EQ(box->geometry().center(), main->geometry().center());
    box->move(20, 30);
    box->Hide();
    // Main moves away while box is hidden, so a second centring would show as a changed position.
    main->move(400, 300);
    box->Show();
    EXPECT_EQ(box->pos(), QPoint(20, 30));
}

} // namespace
