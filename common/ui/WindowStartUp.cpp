#include "common/ui/WindowStartUp.h"

#include "common/cli/DisplayCheck.h"
#include "common/cli/ExitStatus.h"
#include "common/cli/Messages.h"
#include "common/core/Exceptions.h"
#include "common/ui/StopSignalWatch.h"

#include <QGuiApplication>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace ag {

int RunWindows(int& argc, char** argv, const cli::ProgramDescription& program,
               const FormsMaker& makeForms) {
    TApplication application(argc, argv);
    // A display that is named but cannot be opened (no server there, an unknown platform):
    // one line, as when none is named, instead of the toolkit's abort.
    application.OnNoDisplay = [&program] {
        std::cerr << cli::DisplayFailureLine(program.commandLine.name) << std::flush;
        std::_Exit(cli::kExitFailure);
    };
    std::unique_ptr<StopSignalWatch> stopSignals;
    try {
        application.Initialize();
        stopSignals = std::make_unique<StopSignalWatch>();
        QGuiApplication::setDesktopFileName(QString::fromStdString(program.desktopFileName));
        if (!program.title.empty())
            application.SetTitle(program.title);
        makeForms(application);
        application.Run();
    } catch (const Exception& error) {
        application.ShowException(error.what());
    } catch (...) {
        application.ShowException("");
    }
    return StopSignalWatch::ExitStatus();
}

int RunWindowProgram(int& argc, char** argv, const cli::ProgramDescription& program,
                     const FormsMaker& makeForms, const char* localeFolder) {
    // A file-size limit (ulimit -f) makes the write fail instead of killing the program, so
    // that the failure takes its normal way: a photo fails, the page file ends the job.
    std::signal(SIGXFSZ, SIG_IGN);
    // For the one line below; the windows' own texts are Russian in every locale.
    const std::string& name = program.commandLine.name;
    cli::SetUpMessages(name.c_str(), localeFolder);
    // The command line checked this before it handed over; checked again for a start of this
    // file by other means, as without a display the toolkit would abort with a message about
    // its platform plugin.
    if (!cli::DisplayAvailable()) {
        std::cerr << cli::NoDisplayLine(name) << std::flush;
        return cli::kExitFailure;
    }
    return RunWindows(argc, argv, program, makeForms);
}

} // namespace ag
