/*
 * A single-line edit that takes and returns its text as UTF-8 strings, converting from Qt's
 * QString.
 */
#include "common/ui/TEdit.h"

#include "common/ui/TForm.h"

namespace ag {

TEdit::TEdit(TForm* owner) : QLineEdit(owner), TControl(static_cast<QWidget&>(*this)) {}

std::string TEdit::Text() const {
    return text().toStdString();
}

void TEdit::SetText(const std::string& text) {
    setText(QString::fromStdString(text));
}

} // namespace ag
