// The progress bar's range: the position stays within it.

#include "common/ui/TProgressBar.h"
#include "common/ui/TForm.h"
#include "tests/support/CaseName.h"
#include "tests/ui/WindowLayer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using namespace ag;
using uitest::WindowLayer;

struct ProgressCase {
    const char* name;
    int max;
    int position;
    int expectedPosition;
};

using agtest::PrintTo;

class ProgressRange : public WindowLayer, public testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressRange, PositionStaysWithinTheRange) {
    auto* form = app_.CreateForm<TForm>();
    auto* bar = new TProgressBar(form);
    bar->SetPosition(0);
    // The maximum is set before the position, so the position is clamped against the new range.
    bar->SetMax(GetParam().max);
    bar->SetPosition(GetParam().position);

    EXPECT_EQ(bar->Position(), GetParam().expectedPosition);
    EXPECT_EQ(bar->Max(), GetParam().max);
    // Never the toolkit's busy indicator, which an empty range would show.
    EXPECT_LT(bar->minimum(), bar->maximum());
    // With a maximum of 0, Max() still reports 0, but the widget's own range is kept non-empty and
    // its value at 0, so the bar shows as empty.
    EXPECT_EQ(bar->value(), GetParam().max == 0 ? 0 : GetParam().expectedPosition);
}

INSTANTIATE_TEST_SUITE_P(Layer, ProgressRange,
                         testing::Values(ProgressCase{"Within", 3, 2, 2},
                                         ProgressCase{"AtMax", 3, 3, 3},
                                         ProgressCase{"BeyondMax", 3, 4, 3},
                                         ProgressCase{"Negative", 3, -1, 0},
                                         ProgressCase{"EmptyRange", 0, 1, 0}),
                         agtest::CaseName<ProgressCase>);

TEST_F(WindowLayer, LoweringMaxClampsThePosition) {
    auto* form = app_.CreateForm<TForm>();
    auto* bar = new TProgressBar(form);
    bar->SetPosition(80);
    // Lowering the maximum pulls 80 down to 5, and a step from there stays at 5 and does not wrap.
    bar->SetMax(5);
    EXPECT_EQ(bar->Position(), 5);
    bar->StepIt();
    EXPECT_EQ(bar->Position(), 5);
}

} // namespace
