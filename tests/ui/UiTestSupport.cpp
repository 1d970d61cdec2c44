/*
 * Lets window tests run without a user: timers that answer message boxes or start an action when a
 * condition holds, a click put in the event queue, a bounded wait and a pixel check of the program
 * icon. The two timer objects poll every 5 ms from whichever event loop is running, so they work
 * while a test is blocked in a modal call. The wait pumps events itself, which also drives those
 * timers.
 */
#include "tests/ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QIcon>
#include <QImage>
#include <QMouseEvent>
#include <QThread>

#include <gtest/gtest.h>

namespace uitest {

MessageBoxCloser::MessageBoxCloser() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible())
                continue;
            // Recorded before the box is closed, as its owner may destroy it once its loop ends.
            boxes.push_back({box->windowTitle().toStdString(), box->text().toStdString(),
                             box->detailedText().toStdString(), box->icon(),
                             box->standardButtons()});
            // A box without an OK button is rejected, so its loop still ends.
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
        }
    });
    timer_.start();
}

WhenTrue::WhenTrue(std::function<bool()> condition, std::function<void()> action) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, this,
                     [this, condition = std::move(condition), action = std::move(action)] {
                         if (fired_ || !condition())
                             return;
                         // The flag is set and the timer stopped before the action, which may run
                         // a nested event loop where another tick would call it again.
                         fired_ = true;
                         timer_.stop();
                         action();
                     });
    timer_.start();
}

void PostClick(QWidget* widget) {
    const QPointF local = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(local);
    // postEvent takes ownership of the event, so it has to be on the heap.
    QCoreApplication::postEvent(widget,
                                new QMouseEvent(QEvent::MouseButtonPress, local, global,
                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(widget,
                                new QMouseEvent(QEvent::MouseButtonRelease, local, global,
                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that already holds gives true even with
    // a timeout of 0.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Keeps the loop from spinning at full speed while no events are waiting.
        QThread::msleep(1);
    }
    return true;
}

void ExpectProgramIcon(const std::string& id) {
    const QIcon icon = QApplication::windowIcon();
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QString file = QStringLiteral(AG_ICON_FOLDER "/%1x%1/apps/%2.png")
                                 .arg(size)
                                 .arg(QString::fromStdString(id));
        const QImage picture(file);
        // ASSERT leaves this function at the first unreadable picture, so later sizes go
        // unchecked; a mismatch below lets the loop go on.
        ASSERT_FALSE(picture.isNull()) << file.toStdString();
        // Compared premultiplied, as a pixmap holds it: the way back loses the low bits of
        // the colour of a partly transparent pixel.
        const QImage shown = icon.pixmap(QSize(size, size)).toImage();
        EXPECT_TRUE(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
                    picture.convertToFormat(QImage::Format_ARGB32_Premultiplied))
            << "the window icon at " << size << " px is not " << file.toStdString();
    }
}

} // namespace uitest
