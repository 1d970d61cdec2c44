/*
 * Joins the toolkit's check box to the shared control layer, converting captions between UTF-8 and
 * QString.
 */
#include "common/ui/TCheckBox.h"

#include "common/ui/TForm.h"

namespace ag {

TCheckBox::TCheckBox(TForm* owner) : QCheckBox(owner), TControl(static_cast<QWidget&>(*this)) {}

std::string TCheckBox::Caption() const {
    return text().toStdString();
}

void TCheckBox::SetCaption(const std::string& caption) {
    setText(QString::fromStdString(caption));
}

} // namespace ag
