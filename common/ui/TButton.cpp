#include "common/ui/TButton.h"

#include "common/ui/TApplication.h"

namespace ag {

TButton::TButton(TForm* owner) : QPushButton(owner), TControl(static_cast<QWidget&>(*this)) {
    // Enter presses the button while it has the focus, and only then (no default button).
    setAutoDefault(true);
    setDefault(false);
    connect(this, &QPushButton::clicked, this, &TButton::Clicked);
}

std::string TButton::Caption() const {
    return text().toStdString();
}

void TButton::SetCaption(const std::string& caption) {
    setText(QString::fromStdString(caption));
}

void TButton::Clicked() {
    if (modalResult_ != mrNone)
        if (auto* form = qobject_cast<TForm*>(window()))
            form->SetModalResult(modalResult_);
    // A copy: the handler may rebind OnClick while it runs.
    const TNotifyEvent handler = OnClick;
    if (handler)
        DispatchEvent([&] { handler(this); });
}

} // namespace ag
