#include "albumgrab-legacy/app/StartUp.h"

#include "albumgrab-legacy/app/TAboutBox.h"
#include "albumgrab-legacy/app/TMainForm.h"
#include "common/core/Exceptions.h"
#include "common/ui/StopSignalWatch.h"
#include "common/ui/TApplication.h"

#include <QGuiApplication>

#include <memory>

namespace legacy {

int RunWindows(int& argc, char** argv) {
    ag::TApplication application(argc, argv);
    std::unique_ptr<ag::StopSignalWatch> stopSignals;
    try {
        application.Initialize();
        stopSignals = std::make_unique<ag::StopSignalWatch>();
        QGuiApplication::setDesktopFileName(QStringLiteral("io.github.albumgrab.AlbumgrabLegacy"));
        application.CreateForm(MainForm);
        application.CreateForm(AboutBox);
        application.Run();
    } catch (const ag::Exception& error) {
        application.ShowException(error.what());
    } catch (...) {
        application.ShowException("");
    }
    return ag::StopSignalWatch::ExitStatus();
}

} // namespace legacy
