#include "StartUp.h"

#include "Exceptions.h"
#include "TAboutBox.h"
#include "TApplication.h"
#include "TMainForm.h"

#include <QGuiApplication>

namespace legacy {

int RunWindows(int& argc, char** argv) {
    ag::TApplication application(argc, argv);
    try {
        application.Initialize();
        QGuiApplication::setDesktopFileName(QStringLiteral("io.github.albumgrab.AlbumgrabLegacy"));
        application.CreateForm(MainForm);
        application.CreateForm(AboutBox);
        application.Run();
    } catch (const ag::Exception& error) {
        application.ShowException(error.what());
    } catch (...) {
        application.ShowException("");
    }
    return 0;
}

} // namespace legacy
