// Buttons: a handler that rebinds its own button, and the keys that press one.

#include "common/ui/TButton.h"
#include "tests/ui/SampleForm.h"
#include "tests/ui/WindowLayer.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ag;
using uitest::SampleForm;
using uitest::WindowLayer;

// The first click runs the original handler, which replaces itself; the second reaches the
// replacement.
TEST_F(WindowLayer, HandlerMayRebindItsOwnButtonWhileItRuns) {
    auto* form = app_.CreateForm<SampleForm>();
    std::vector<std::string> calls;
    const std::string firstName(100, 'a'); // held on the heap by the handler's closure
    form->first->OnClick = [&, firstName](TObject* sender) {
        form->first->OnClick = [&](TObject*) { calls.push_back("rebound"); };
        // Reads the captured string after OnClick was reassigned: the running closure has to stay
        // alive until it returns, or this would use freed memory.
        calls.push_back(firstName.substr(0, 1));
        EXPECT_EQ(sender, form->first);
    };

    form->first->Click();
    form->first->Click();

    EXPECT_EQ(calls, (std::vector<std::string>{"a", "rebound"}));
}

TEST_F(WindowLayer, EnterPressesOnlyTheFocusedButtonAndEscNone) {
    auto* form = app_.CreateForm<SampleForm>();
    form->Show();
    QSignalSpy firstClicks(form->first, &QPushButton::clicked);
    QSignalSpy secondClicks(form->second, &QPushButton::clicked);

    // With the edit focused, neither Enter key may reach a button, which a default button would
    // allow.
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
    // Return and Space each click the focused button and Escape adds nothing, which makes 2.
    EXPECT_EQ(secondClicks.count(), 2);
    EXPECT_FALSE(form->first->isDefault());
    EXPECT_FALSE(form->second->isDefault());
}

} // namespace
