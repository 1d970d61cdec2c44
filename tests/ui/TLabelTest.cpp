// Labels: an AutoSize label fits its text, a fixed one keeps its bounds.

#include "common/ui/TLabel.h"
#include "common/ui/TForm.h"
#include "tests/ui/WindowLayer.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

using namespace ag;
using uitest::WindowLayer;

TEST_F(WindowLayer, AutoSizeLabelFitsItsTextAndFixedLabelKeepsItsBounds) {
    auto* form = app_.CreateForm<TForm>();
    auto* autoLabel = new TLabel(form);
    autoLabel->SetBounds(8, 8, 20, 13);
    // The 20 x 13 bounds are too small for this caption, so the label has to grow while its top
    // left corner stays put.
    autoLabel->SetCaption("Получение информации: страница 100 из 100 ...");
    auto* fixedLabel = new TLabel(form);
    // AutoSize is turned off before the bounds and caption are set, so that the long text wraps
    // inside 50 x 40 instead of resizing the label.
    fixedLabel->SetAutoSize(false);
    fixedLabel->SetWordWrap(true);
    fixedLabel->SetBounds(8, 30, 50, 40);
    fixedLabel->SetCaption("a long text that needs several lines at this width");

    const QFontMetrics metrics(autoLabel->font());
    EXPECT_EQ(autoLabel->pos(), QPoint(8, 8));
    EXPECT_GE(autoLabel->width(),
              metrics.horizontalAdvance(QString::fromStdString(autoLabel->Caption())));
    EXPECT_GE(autoLabel->height(), metrics.height());
    EXPECT_EQ(fixedLabel->geometry(), QRect(8, 30, 50, 40));
    // Plain text shows any markup in a caption literally.
    EXPECT_EQ(autoLabel->textFormat(), Qt::PlainText);
}

} // namespace
