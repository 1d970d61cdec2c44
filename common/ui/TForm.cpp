/*
 * Implements a top-level window over QWidget: its frame, first placement, closing, modal showing,
 * and the care of its child controls. Showing passes through setVisible, which places the form
 * once, and then showEvent, which applies the tab order and sets the focus. Resizing hands the new
 * size to the controls' anchors. The close box and Close share one path, whose outcome depends on
 * modalLoop_ and on whether this is the main form.
 */
#include "common/ui/TForm.h"

#include "common/ui/TApplication.h"
#include "common/ui/TControl.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFont>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>

#include <algorithm>
#include <vector>

namespace ag {

namespace {

// Direct children that are also TControls, in the order of Qt's child list; other widgets are
// passed over. The cast goes sideways, from the QWidget base to the TControl base of the same
// object.
std::vector<TControl*> ChildControls(QWidget& form) {
    std::vector<TControl*> controls;
    for (QWidget* child : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (auto* control = dynamic_cast<TControl*>(child))
            controls.push_back(control);
    return controls;
}

} // namespace

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    QFont font(QStringLiteral("Sans Serif"), 8);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);
    ApplyWindowFlags();
}

TForm::~TForm() = default;

std::string TForm::Caption() const {
    return windowTitle().toStdString();
}

void TForm::SetCaption(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
}

void TForm::SetClientSize(int width, int height) {
    if (borderStyle_ == TFormBorderStyle::Single)
        setFixedSize(width, height);
    else
        resize(width, height);
    // A hidden window gets its resize event only when shown. With the reference already at this
    // size, the anchors then find no change to follow.
    for (TControl* control : ChildControls(*this))
        control->RebaseAnchors(QSize(width, height));
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
    borderStyle_ = style;
    ApplyFixedSize();
}

void TForm::SetBorderIcons(TBorderIcons icons) {
    borderIcons_ = icons;
    ApplyWindowFlags();
}

void TForm::ApplyWindowFlags() {
    // CustomizeWindowHint turns off the default title-bar hints, so only the buttons added below
    // are asked for.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (borderIcons_ & biSystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (borderIcons_ & biMinimize)
        flags |= Qt::WindowMinimizeButtonHint;
    if (borderIcons_ & biMaximize)
        flags |= Qt::WindowMaximizeButtonHint;
    // Qt hides a window whose flags change, so a visible one has to be shown again.
    const bool wasVisible = isVisible();
    setWindowFlags(flags);
    if (wasVisible)
        show();
}

void TForm::ApplyFixedSize() {
    if (borderStyle_ == TFormBorderStyle::Single) {
        setFixedSize(size());
    } else {
        // A fixed size is a minimum equal to the maximum; both limits must go before the user can
        // resize.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void TForm::DoCreate() {
    if (!OnCreate)
        return;
    // Called through a copy, so the handler may rebind OnCreate while it runs.
    const TNotifyEvent handler = OnCreate;
    DispatchEvent([&] { handler(this); });
}

void TForm::Show() {
    const bool wasVisible = isVisible();
    show();
    if (wasVisible)
        raise(); // a window just shown is on top already
    activateWindow();
}

void TForm::Hide() {
    hide();
}

void TForm::Close() {
    // The modal case comes first: even the main form, when shown modally, only ends that showing.
    if (modalLoop_) {
        SetModalResult(mrCancel);
        return;
    }
    if (Application && Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    hide();
}

TModalResult TForm::ShowModal() {
    if (isVisible() || modalLoop_)
        throw EInvalidOperation("Cannot make a visible window modal");
    modalResult_ = mrNone;
    // Has to precede Show, because Qt does not apply a changed modality to a window already
    // visible.
    setWindowModality(Qt::ApplicationModal);
    Show();
    QEventLoop loop;
    modalLoop_ = &loop;
    // A result set while Show was running skips the loop altogether, and a loop that exits without
    // a result is entered again.
    while (modalResult_ == mrNone) {
        // -1: event loops of this thread are being torn down; the showing ends as closed.
        if (loop.exec(QEventLoop::DialogExec) == -1 && modalResult_ == mrNone)
            modalResult_ = mrCancel;
    }
    // The loop is a local object, so the pointer is cleared before it goes; Modal() is false from
    // here on.
    modalLoop_ = nullptr;
    hide();
    setWindowModality(Qt::NonModal);
    return modalResult_;
}

void TForm::SetModalResult(TModalResult result) {
    modalResult_ = result;
    if (modalLoop_ && result != mrNone)
        modalLoop_->exit(0);
}

void TForm::UpdateTabOrder() {
    std::vector<TControl*> chain;
    for (TControl* control : ChildControls(*this))
        if (control->TabOrder() >= 0)
            chain.push_back(control);
    // Stable, so equal positions keep their order: controls created with 2, 0, -1, 0 give the
    // first 0, the second 0, then 2, with -1 left out.
    std::stable_sort(chain.begin(), chain.end(), [](const TControl* a, const TControl* b) {
        return a->TabOrder() < b->TabOrder();
    });
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(&chain[i - 1]->Widget(), &chain[i]->Widget());
}

QWidget* TForm::FirstInTabOrder() {
    QWidget* first = nullptr;
    int firstOrder = 0;
    for (TControl* control : ChildControls(*this)) {
        QWidget& widget = control->Widget();
        // isHidden tells whether the control itself was hidden, whatever the state of the form, so
        // the test also holds while the form is still being shown.
        const bool visits = (widget.focusPolicy() & Qt::TabFocus) && widget.isEnabled() &&
                            !widget.isHidden() && control->TabOrder() >= 0;
        // The strict comparison leaves the earliest of equal positions in place.
        if (visits && (!first || control->TabOrder() < firstOrder)) {
            first = &widget;
            firstOrder = control->TabOrder();
        }
    }
    return first;
}

void TForm::setVisible(bool visible) {
    if (visible && !placed_ && !isVisible())
        PlaceForFirstShowing();
    QWidget::setVisible(visible);
}

QRect TForm::PlacementTarget() const {
    TForm* main = Application ? Application->MainForm() : nullptr;
    // The main form itself, or a form without one, is centred on the screen instead.
    if (position_ == TPosition::MainFormCenter && main && main != this)
        return main->geometry();
    if (position_ == TPosition::ScreenCenter || position_ == TPosition::MainFormCenter)
        if (QScreen* screen = QGuiApplication::primaryScreen())
            return screen->availableGeometry();
    return QRect();
}

void TForm::PlaceForFirstShowing() {
    // Set even when there is no target, so a later change of Position moves nothing.
    placed_ = true;
    const QRect target = PlacementTarget();
    if (!target.isValid())
        return;
    // The client areas are centred on each other: a frame is not known before its window is
    // shown, and windows with the same decorations then have their frames centred as well.
    QRect client(QPoint(0, 0), size());
    // For example, a 320 by 200 form over a 1000 by 800 area at 0, 0 lands at left 340, top 300.
    client.moveCenter(target.center());
    setGeometry(client);
}

void TForm::closeEvent(QCloseEvent* event) {
    // The window closes on its own terms (see Close): the main form stays until the
    // application ends.
    event->ignore();
    Close();
}

void TForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (TControl* control : ChildControls(*this))
        control->FollowParentSize(event->size());
}

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Repeated at each showing because a control's SetTabOrder only stores the number.
    UpdateTabOrder();
    QWidget* target = activeControl_ ? activeControl_ : FirstInTabOrder();
    // A control that kept the focus from an earlier showing keeps it now.
    if (target && !focusWidget())
        target->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace ag
