// Entry routine of albumgrab's window program, which the command line (albumgrab/cli/main.cpp)
// becomes when it is started without arguments: the windows. Arguments are the toolkit's.

#include "albumgrab/Program.h"
#include "albumgrab/app/TAboutBox.h"
#include "albumgrab/app/TMainForm.h"
#include "common/cli/DisplayCheck.h"
#include "common/cli/ExitStatus.h"
#include "common/cli/Messages.h"
#include "common/ui/StopSignalWatch.h"
#include "common/ui/TApplication.h"

#include <QGuiApplication>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>

int main(int argc, char** argv) {
    // A file-size limit (ulimit -f) makes the write fail instead of killing the program, so
    // that the failure takes its normal way: a photo fails, the page file ends the job.
    std::signal(SIGXFSZ, SIG_IGN);
    // For the one line below; the windows' own texts are Russian in every locale.
    ag::cli::SetUpMessages(albumgrab::kProgramName, ALBUMGRAB_LOCALE_FOLDER);
    // The command line checked this before it handed over; checked again for a start of this
    // file by other means, as without a display the toolkit would abort with a message about
    // its platform plugin.
    if (!ag::cli::DisplayAvailable()) {
        std::cerr << ag::cli::NoDisplayLine(albumgrab::kProgramName) << std::flush;
        return 1;
    }

    ag::TApplication application(argc, argv);
    // A display that is named but cannot be opened (no server there, an unknown platform):
    // one line, as when none is named, instead of the toolkit's abort.
    application.OnNoDisplay = [] {
        std::cerr << ag::cli::DisplayFailureLine(albumgrab::kProgramName) << std::flush;
        std::_Exit(ag::cli::kExitFailure);
    };
    std::unique_ptr<ag::StopSignalWatch> stopSignals;
    try {
        application.Initialize();
        stopSignals = std::make_unique<ag::StopSignalWatch>();
        QGuiApplication::setDesktopFileName(QStringLiteral("io.github.albumgrab.albumgrab"));
        application.SetTitle(albumgrab::kTitle);
        application.CreateForm(albumgrab::MainForm);
        application.CreateForm(albumgrab::AboutBox);
        application.Run();
    } catch (const std::exception& error) {
        application.ShowException(error.what());
    } catch (...) {
        application.ShowException("");
    }
    return ag::StopSignalWatch::ExitStatus();
}
