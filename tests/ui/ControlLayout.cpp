#include "tests/ui/ControlLayout.h"

#include <QFont>
#include <QFontMetrics>

namespace uitest {

void ExpectLaidOut(const ControlLayout& row, const QWidget* form) {
    ag::TControl* control = row.control();
    const QWidget& widget = control->Widget();
    EXPECT_EQ(widget.parentWidget(), form);
    EXPECT_EQ(widget.pos(), row.bounds.topLeft());
    // Text measures depend on the installed font, so only a lower bound can hold. Such a row must
    // have `text` set, as it is called here unchecked.
    if (row.sizesToText) {
        const QFontMetrics metrics(widget.font());
        EXPECT_GE(widget.width(), metrics.horizontalAdvance(QString::fromStdString(row.text())));
        EXPECT_GE(widget.height(), metrics.height());
    } else {
        EXPECT_EQ(widget.size(), row.bounds.size());
    }
    EXPECT_EQ(control->Anchors(), row.anchors);
    // Calling an empty function would throw.
    if (row.text) {
        EXPECT_EQ(row.text(), row.expectedText);
    }
    EXPECT_EQ(widget.font().pointSize(), 8);
    EXPECT_EQ(widget.font().styleHint(), QFont::SansSerif);
}

} // namespace uitest
