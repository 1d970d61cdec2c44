#pragma once

#include "common/ui/TControl.h"

#include <QLineEdit>

#include <string>

namespace ag {

class TForm;

/// A single-line edit.
class TEdit : public QLineEdit, public TControl {
    Q_OBJECT
public:
    explicit TEdit(TForm* owner);

    /// The text as it stands now (UTF-8).
    std::string Text() const;
    void SetText(const std::string& text);
};

} // namespace ag
