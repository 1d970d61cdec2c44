#pragma once

#include "common/ui/TControl.h"

#include <QCheckBox>

#include <string>

namespace ag {

class TForm;

/// A check box with its caption; not ticked at first.
class TCheckBox : public QCheckBox, public TControl {
    Q_OBJECT
public:
    explicit TCheckBox(TForm* owner);

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    /// Whether it is ticked now.
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked) { setChecked(checked); }
};

} // namespace ag
