/*
 * Places a widget and moves or stretches it when its parent changes size. SetBounds and SetAnchors
 * store the widget's geometry together with the parent's size as a reference pair.
 * FollowParentSize works out each new geometry from that pair and leaves the pair alone, so
 * rounding and clamping do not add up over many resizes.
 */
#include "common/ui/TControl.h"

#include <QWidget>

namespace ag {

namespace {

// One axis of the anchor rule: both edges stretch the control, one edge keeps that distance,
// neither keeps the control's centre at the same share of the parent.
void FollowAxis(bool nearEdge, bool farEdge, int delta, int referenceParent, int newParent,
                int& start, int& length) {
    if (nearEdge && farEdge) {
        length += delta;
        if (length < 0)
            length = 0;
    } else if (farEdge) {
        start += delta;
    } else if (!nearEdge && referenceParent > 0) {
        // Twice the centre keeps half pixels whole, and the wide type holds the product: start 10
        // and length 20 in a parent growing from 100 to 200 give 40, then 80, then start 30.
        const long long centre = 2LL * start + length;
        start = static_cast<int>((centre * newParent / referenceParent - length) / 2);
    }
}

} // namespace

TControl::TControl(QWidget& widget) : widget_(widget) {}

void TControl::SetBounds(int left, int top, int width, int height) {
    widget_.setGeometry(left, top, width, height);
    // Must follow setGeometry, since it reads the new bounds back as the reference.
    RebaseAnchors();
    BoundsSet();
}

int TControl::Left() const {
    return widget_.x();
}
int TControl::Top() const {
    return widget_.y();
}
int TControl::Width() const {
    return widget_.width();
}
int TControl::Height() const {
    return widget_.height();
}

void TControl::SetAnchors(TAnchors anchors) {
    anchors_ = anchors;
    RebaseAnchors();
}

void TControl::SetTabStop(bool stop) {
    tabStop_ = stop;
    // A widget that takes no focus stays so; otherwise only the Tab bit changes and focus by click
    // is kept.
    Qt::FocusPolicy policy = widget_.focusPolicy();
    if (policy == Qt::NoFocus)
        return;
    if (stop)
        policy = static_cast<Qt::FocusPolicy>(policy | Qt::TabFocus);
    else
        policy = static_cast<Qt::FocusPolicy>(policy & ~Qt::TabFocus);
    widget_.setFocusPolicy(policy);
}

void TControl::FollowParentSize(const QSize& parentSize) {
    if (!referenceParent_.isValid())
        return;
    int left = reference_.x(), width = reference_.width();
    int top = reference_.y(), height = reference_.height();
    FollowAxis(anchors_ & akLeft, anchors_ & akRight, parentSize.width() - referenceParent_.width(),
               referenceParent_.width(), parentSize.width(), left, width);
    FollowAxis(anchors_ & akTop, anchors_ & akBottom,
               parentSize.height() - referenceParent_.height(), referenceParent_.height(),
               parentSize.height(), top, height);
    widget_.setGeometry(left, top, width, height);
}

void TControl::RebaseAnchors(const QSize& parentSize) {
    reference_ = widget_.geometry();
    referenceParent_ = parentSize;
}

void TControl::RebaseAnchors() {
    RebaseAnchors(ParentSize());
}

QSize TControl::ParentSize() const {
    const QWidget* parent = widget_.parentWidget();
    // Without a parent the size is invalid, which makes FollowParentSize leave the widget where it
    // is.
    return parent ? parent->size() : QSize();
}

} // namespace ag
