// ag-screengrab OUTPUT.png [TIMEOUT_SECONDS]
//
// Saves what the windows on the X display show: it grabs the whole screen until something
// other than the black root window appears and two grabs in a row are equal (the windows
// have painted), then writes the part of the screen that holds them. Meant for a virtual
// display (Xvfb) with no window manager, on which a program's windows are the only content.
// Exit status: 0 saved, 1 nothing appeared in time or the file could not be written, 2 usage.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// Bounding box of the pixels that are not the root window's black.
QRect Content(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0x00ffffff) != 0)
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: ag-screengrab OUTPUT.png [TIMEOUT_SECONDS]\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString output = QString::fromLocal8Bit(argv[1]);
    const int timeoutSeconds = argc == 3 ? std::atoi(argv[2]) : 30;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);

    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "ag-screengrab: no screen\n");
        return 1;
    }
    QImage previous;
    while (std::chrono::steady_clock::now() < deadline) {
        const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        const QRect box = Content(shot);
        if (box.isValid() && shot == previous) {
            if (!shot.copy(box).save(output)) {
                std::fprintf(stderr, "ag-screengrab: cannot write %s\n", argv[1]);
                return 1;
            }
            return 0;
        }
        previous = box.isValid() ? shot : QImage();
        QThread::msleep(300);
    }
    std::fprintf(stderr, "ag-screengrab: no window appeared within %d s\n", timeoutSeconds);
    return 1;
}
