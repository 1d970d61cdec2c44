#pragma once

#include "common/core/Exceptions.h"
#include "common/ui/TObject.h"

#include <QWidget>

#include <string>

class QEventLoop;

namespace ag {

/// The result of a modal showing.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;

/// An operation that the window's present state does not allow (showing a visible window
/// modally, say).
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

/// Title-bar buttons of a form.
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
/// A combination of TBorderIcon values.
using TBorderIcons = unsigned;

/// Whether the user can resize the form.
enum class TFormBorderStyle { Sizeable, Single };

/// Where a form appears when it is first shown.
enum class TPosition {
    Designed,       ///< at Left, Top
    MainFormCenter, ///< centred over the application's main form
    ScreenCenter,   ///< centred on the screen
};

/// A top-level window of the layer. It owns the controls created on it (their Qt parent is
/// the form) and destroys them with itself.
///
/// Defaults: the platform's sans-serif font at 8 points for every control, a sizeable border,
/// system menu, minimise and maximise buttons, placed at its designed Left, Top.
///
/// Closing (Close, the close box, the system menu) does what the window library does: the
/// application's main form asks the application to end and stays on screen until it does; a
/// form shown modally ends its modal showing with mrCancel; any other form hides.
/// Placement (Position) is applied at the first showing only, to the client areas (a frame is
/// unknown before its window is shown); later showings open the form where it last was.
class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    /// Text of the title bar (UTF-8).
    std::string Caption() const;
    void SetCaption(const std::string& caption);

    /// Size of the client area in pixels. Set by design: the controls keep their bounds.
    void SetClientSize(int width, int height);
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }

    /// Screen position of the window's top-left corner.
    int Left() const { return x(); }
    int Top() const { return y(); }
    void SetLeft(int left) { move(left, y()); }
    void SetTop(int top) { move(x(), top); }

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons icons);

    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }

    /// The control that takes the focus when the form is shown; by default the first control
    /// in the tab order.
    void SetActiveControl(QWidget* control) { activeControl_ = control; }

    /// Creation handler; the application's CreateForm runs it once the form is constructed.
    TNotifyEvent OnCreate;
    /// Runs OnCreate through the application's dispatch, when it is bound.
    void DoCreate();

    void Show();
    void Hide();
    /// See the class comment.
    void Close();

    /// Shows the form modally: the other windows take no input until it is closed or its
    /// ModalResult is set. Returns that result (mrCancel when it was closed). Throws
    /// EInvalidOperation when the form is already visible.
    TModalResult ShowModal();
    TModalResult ModalResult() const { return modalResult_; }
    /// A result other than mrNone ends a modal showing.
    void SetModalResult(TModalResult result);
    /// True while the form is being shown modally.
    bool Modal() const { return modalLoop_ != nullptr; }

    /// Applies the controls' TabOrder to the focus chain. Runs at every showing.
    void UpdateTabOrder();

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ApplyWindowFlags();
    void ApplyFixedSize();
    void PlaceForFirstShowing();
    /// The client area (main form) or screen area to centre on at the first showing; invalid
    /// when designed.
    QRect PlacementTarget() const;
    QWidget* FirstInTabOrder();

    TFormBorderStyle borderStyle_ = TFormBorderStyle::Sizeable;
    TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TPosition position_ = TPosition::Designed;
    bool placed_ = false;
    QWidget* activeControl_ = nullptr;
    TModalResult modalResult_ = mrNone;
    QEventLoop* modalLoop_ = nullptr;
};

} // namespace ag
