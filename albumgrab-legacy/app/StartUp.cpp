#include "albumgrab-legacy/app/StartUp.h"

#include "albumgrab-legacy/Program.h"
#include "albumgrab-legacy/app/TAboutBox.h"
#include "albumgrab-legacy/app/TMainForm.h"
#include "common/cli/DisplayCheck.h"
#include "common/cli/ExitStatus.h"
#include "common/core/Exceptions.h"
#include "common/ui/StopSignalWatch.h"
#include "common/ui/TApplication.h"

#include <QGuiApplication>

#include <cstdlib>
#include <iostream>
#include <memory>

namespace legacy {

int RunWindows(int& argc, char** argv) {
    ag::TApplication application(argc, argv);
    // A display that is named but cannot be opened (no server there, an unknown platform):
    // one line, as when none is named, instead of the toolkit's abort.
    application.OnNoDisplay = [] {
        std::cerr << ag::cli::DisplayFailureLine(kProgramName) << std::flush;
        std::_Exit(ag::cli::kExitFailure);
    };
    std::unique_ptr<ag::StopSignalWatch> stopSignals;
    try {
        application.Initialize();
        stopSignals = std::make_unique<ag::StopSignalWatch>();
        QGuiApplication::setDesktopFileName(QStringLiteral("io.github.albumgrab.albumgrab_legacy"));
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
