#pragma once

#include "common/ui/TControl.h"

#include <QLabel>

#include <string>

namespace ag {

class TForm;

/// A text on a form; takes no focus. Its text is plain (no markup, no accelerator).
///
/// With AutoSize (the default) the label takes the size of its text whenever the text or
/// the font changes, keeping its left and top; without it the label keeps its bounds and, with
/// WordWrap, breaks its text into lines within them.
class TLabel : public QLabel, public TControl {
    Q_OBJECT
public:
    explicit TLabel(TForm* owner);

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

    bool WordWrap() const { return wordWrap(); }
    void SetWordWrap(bool wrap);

protected:
    void BoundsSet() override { AdjustBounds(); }
    void changeEvent(QEvent* event) override;

private:
    void AdjustBounds();

    bool autoSize_ = true;
};

} // namespace ag
