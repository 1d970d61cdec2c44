#pragma once

#include "common/ui/TControl.h"
#include "common/ui/TForm.h"
#include "common/ui/TObject.h"

#include <QPushButton>

#include <string>

namespace ag {

/// A push button. A click (mouse, Space, or Enter while the button has the focus) sets the
/// form's ModalResult to the button's ModalResult when that is not mrNone, then runs OnClick
/// through DispatchEvent. No button is ever the form's default button: Enter presses only the
/// focused button, and Esc presses none.
///
/// OnClick may be rebound at any time, also by the handler that it is running: a click runs
/// the handler bound when the click was dispatched.
class TButton : public QPushButton, public TControl {
    Q_OBJECT
public:
    explicit TButton(TForm* owner);

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    TNotifyEvent OnClick;

    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result) { modalResult_ = result; }

    /// Clicks the button as the user does.
    void Click() { click(); }

private:
    void Clicked();

    TModalResult modalResult_ = mrNone;
};

} // namespace ag
