/*
 * A plain-text label that refits itself to its text after a change of caption, font, wrapping or
 * bounds, as long as AutoSize is on.
 */
#include "common/ui/TLabel.h"

#include "common/ui/TForm.h"

#include <QEvent>

namespace ag {

TLabel::TLabel(TForm* owner) : QLabel(owner), TControl(static_cast<QWidget&>(*this)) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::NoFocus);
    SetTabStop(false);
}

std::string TLabel::Caption() const {
    return text().toStdString();
}

void TLabel::SetCaption(const std::string& caption) {
    setText(QString::fromStdString(caption));
    AdjustBounds();
}

void TLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    AdjustBounds();
}

void TLabel::SetWordWrap(bool wrap) {
    setWordWrap(wrap);
    AdjustBounds();
}

void TLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        AdjustBounds();
}

void TLabel::AdjustBounds() {
    if (!autoSize_)
        return;
    // Wrapped text keeps the width and takes the height it needs; unwrapped text sets both.
    if (wordWrap())
        resize(width(), heightForWidth(width()));
    else
        resize(sizeHint());
    // Otherwise the anchors would still refer to the old size at the form's next resize.
    RebaseAnchors();
}

} // namespace ag
