#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace ag {

/// The edges of its parent that a control follows when the parent changes size.
enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
/// A combination of TAnchorKind values.
using TAnchors = unsigned;

/// What every control of the layer adds to its Qt widget: placement in client pixels of its
/// parent (left, top, width, height), anchors, and a place in the form's tab order.
///
/// Each control class derives from a Qt widget first and from TControl second, and hands
/// TControl that widget; the widget's parent (a TForm) owns and destroys it.
class TControl {
public:
    explicit TControl(QWidget& widget);
    virtual ~TControl() = default;
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    /// Places the control in its parent's client area, in pixels. The anchors then keep the
    /// distances of this placement to the parent's edges that they name.
    void SetBounds(int left, int top, int width, int height);
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;

    /// Default: akLeft | akTop (the control keeps its place and size).
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors anchors);

    /// Position in the form's tab order (from 0; equal positions keep creation order); -1
    /// when the control takes no part in it. The form applies it each time it is shown.
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int order) { tabOrder_ = order; }

    /// Whether the Tab key visits the control. A control that takes no focus at all (a label,
    /// a progress bar) is never visited. Default: true.
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool stop);

    QWidget& Widget() { return widget_; }
    const QWidget& Widget() const { return widget_; }

    /// Follows a new size of the parent's client area by the anchors. Called by the form.
    void FollowParentSize(const QSize& parentSize);
    /// Takes the present placement and parent size as the reference of the anchors (the
    /// parent's size was set by design, not by a resize that the anchors should follow).
    void RebaseAnchors(const QSize& parentSize);

protected:
    /// Runs after SetBounds has placed the control; a control that sizes itself (an AutoSize
    /// label) takes its own size here.
    virtual void BoundsSet() {}
    /// A control that sizes itself (an AutoSize label) calls this after it changed its own
    /// size, so that the anchors keep the new size.
    void RebaseAnchors();

private:
    QSize ParentSize() const;

    QWidget& widget_;
    TAnchors anchors_ = akLeft | akTop;
    QRect reference_;
    QSize referenceParent_;
    int tabOrder_ = -1;
    bool tabStop_ = true;
};

} // namespace ag
