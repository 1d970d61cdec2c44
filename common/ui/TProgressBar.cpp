#include "common/ui/TProgressBar.h"

#include "common/ui/TForm.h"

#include <algorithm>

namespace ag {

TProgressBar::TProgressBar(TForm* owner)
    : QProgressBar(owner), TControl(static_cast<QWidget&>(*this)) {
    setTextVisible(false);
    setFocusPolicy(Qt::NoFocus);
    SetTabStop(false);
    Sync();
}

void TProgressBar::SetMin(int min) {
    min_ = min;
    max_ = std::max(max_, min_);
    Sync();
}

void TProgressBar::SetMax(int max) {
    max_ = max;
    min_ = std::min(min_, max_);
    Sync();
}

void TProgressBar::SetPosition(int position) {
    position_ = position;
    Sync();
}

void TProgressBar::Sync() {
    position_ = std::clamp(position_, min_, max_);
    if (min_ == max_) {
        // Qt draws an empty range as a busy indicator; an empty bar is what is meant.
        setRange(0, 1);
        setValue(0);
    } else {
        setRange(min_, max_);
        setValue(position_);
    }
}

} // namespace ag
