#pragma once

#include <QMessageBox>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace uitest {

/// What a message box showed.
struct ShownBox {
    std::string title;
    std::string text;
    /// The text behind its "Show Details..." button; empty when it has none.
    std::string detail;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

/// Expects the application's window icon to be, at each size that the packages install, the
/// program's own picture: resources/icons/hicolor/<size>x<size>/apps/<id>.png of the source tree.
void ExpectProgramIcon(const std::string& id);

/// Watches for modal message boxes while it lives and presses OK on each one it finds after
/// recording it, so that no box blocks a test. Works inside nested event loops (a job's pumps,
/// a modal form), since it is driven by a timer.
class MessageBoxCloser : public QObject {
public:
    MessageBoxCloser();
    std::vector<ShownBox> boxes;

private:
    QTimer timer_;
};

/// Calls `action` once, the first time `condition` holds, from a timer that runs in any event
/// loop (also a modal one); gives up silently when destroyed first.
class WhenTrue : public QObject {
public:
    WhenTrue(std::function<bool()> condition, std::function<void()> action);
    bool Fired() const { return fired_; }

private:
    QTimer timer_;
    bool fired_ = false;
};

/// Posts a mouse click (press and release at its centre) to `widget`, to be dispatched by the
/// next pass of the event loop: a click that waits in the queue.
void PostClick(QWidget* widget);

/// Runs the event loop until `condition` holds or `timeoutMs` passed; true when it holds.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 20000);

} // namespace uitest
