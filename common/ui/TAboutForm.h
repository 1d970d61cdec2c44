#pragma once

#include "common/ui/TButton.h"
#include "common/ui/TForm.h"
#include "common/ui/TLabel.h"
#include "common/ui/TObject.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <string>

namespace ag {

/// The about box that both programs share: title and version, what the program is for, the
/// legal notice, the contacts and a close button. The derived box says where they stand and
/// what the program is for, and adds what is its own. Centred over the main window at its
/// first showing, then where it last was. Button1 is its only focusable control; Esc does
/// nothing; the close box closes it as Button1 does.
class TAboutForm : public TForm {
public:
    ~TAboutForm() override;

    // The controls, owned by the form.
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TButton* Button1 = nullptr;

    /// Closes the box, which ends its modal showing.
    void Button1Click(TObject* Sender);

    /// What sets one program's about box apart from the other's.
    struct Placement {
        QSize clientSize;
        /// Width of the title, "Tarnel Albumgrab <version>".
        int titleWidth = 0;
        std::string version;
        /// Bounds and text of the word-wrapped paragraph that says what the program is for.
        QRect purposeBounds;
        std::string purpose;
        /// Top of the legal notice; the two contact lines follow 16 and 32 pixels lower.
        int noticeTop = 0;
        /// Top left corner of the close button.
        QPoint closeButton;
    };

protected:
    /// Builds the box and its controls as `placement` says; nothing else.
    TAboutForm(QWidget* owner, const Placement& placement);
};

} // namespace ag
