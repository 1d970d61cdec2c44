#pragma once

#include "common/ui/TControl.h"

#include <QProgressBar>

namespace ag {

class TForm;

/// A progress bar without text; takes no focus. Defaults: Min 0, Max 100, Position 0, Step 1.
///
/// Position always lies within Min..Max: a position set outside is clamped to the nearer end,
/// and a new range clamps the present position. A range of Min == Max shows an empty bar
/// (never the toolkit's busy indicator).
class TProgressBar : public QProgressBar, public TControl {
    Q_OBJECT
public:
    explicit TProgressBar(TForm* owner);

    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    /// A Min above Max lowers Max to it; a Max below Min lowers Min to it.
    void SetMin(int min);
    void SetMax(int max);
    void SetPosition(int position);

    /// Whether the bar is drawn as one continuous band (else in blocks, where the style can).
    bool Smooth() const { return smooth_; }
    void SetSmooth(bool smooth) { smooth_ = smooth; }

    int Step() const { return step_; }
    void SetStep(int step) { step_ = step; }
    /// Advances the position by Step.
    void StepIt() { SetPosition(position_ + step_); }

private:
    void Sync();

    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int step_ = 1;
    bool smooth_ = false;
};

} // namespace ag
