// Controls: anchors to the edges of the form.

#include "common/ui/TControl.h"
#include "common/ui/TButton.h"
#include "common/ui/TForm.h"
#include "tests/support/CaseName.h"
#include "tests/ui/WindowLayer.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using namespace ag;
using uitest::WindowLayer;

struct AnchorCase {
    const char* name;
    TAnchors anchors;
    QRect expected; // after the client area grows from 200 x 120 to 240 x 140
};

using agtest::PrintTo;

class Anchors : public WindowLayer, public testing::WithParamInterface<AnchorCase> {};

// The button starts 90 from the right edge (200 - 50 - 60) and 70 from the bottom (120 - 30 - 20);
// the form then grows by 40 and 20.
TEST_P(Anchors, ControlFollowsTheEdgesItIsAnchoredTo) {
    auto* form = app_.CreateForm<TForm>();
    form->SetClientSize(200, 120);
    auto* button = new TButton(form);
    button->SetBounds(50, 30, 60, 20);
    button->SetAnchors(GetParam().anchors);
    form->Show();

    form->resize(240, 140);
    QCoreApplication::processEvents();

    EXPECT_EQ(button->geometry(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layer, Anchors,
    testing::Values(
        AnchorCase{"LeftTop", akLeft | akTop, QRect(50, 30, 60, 20)},
        AnchorCase{"LeftTopRight", akLeft | akTop | akRight, QRect(50, 30, 100, 20)},
        AnchorCase{"RightBottom", akRight | akBottom, QRect(90, 50, 60, 20)},
        AnchorCase{"LeftRightBottom", akLeft | akRight | akBottom, QRect(50, 50, 100, 20)},
        AnchorCase{"AllFour", akLeft | akTop | akRight | akBottom, QRect(50, 30, 100, 40)},
        AnchorCase{"NoneKeepsCentreShare", 0, QRect(66, 36, 60, 20)}),
    agtest::CaseName<AnchorCase>);

TEST_F(WindowLayer, SettingTheClientSizeByDesignMovesNoAnchoredControl) {
    auto* form = app_.CreateForm<TForm>();
    auto* button = new TButton(form);
    button->SetBounds(240, 165, 75, 25);
    button->SetAnchors(akRight | akBottom);
    // The margins here are 5 (320 - 240 - 75) and 7 (197 - 165 - 25). Setting the size before the
    // first Show() must not count as growth for the anchors to follow.
    form->SetClientSize(320, 197);
    form->Show();
    QCoreApplication::processEvents();
    EXPECT_EQ(button->geometry(), QRect(240, 165, 75, 25));
}

} // namespace
