#include "common/cli/ProgramEntry.h"

#include "common/cli/Messages.h"
#include "common/cli/WindowHandOver.h"

#include <csignal>

namespace ag::cli {

int RunProgram(int argc, char** argv, const ProgramDescription& program, const char* localeFolder,
               const char* windowProgram) {
    // A file-size limit (ulimit -f) makes the write fail instead of killing the program, so
    // that the failure takes its normal way: a photo fails, the page file ends the job.
    std::signal(SIGXFSZ, SIG_IGN);
    const ProgramInfo& names = program.commandLine;
    SetUpMessages(names.name.c_str(), localeFolder);
    if (argc > 1)
        return RunFromCommandLine(argc, argv, program);
    return HandOverToWindow(names.name, names.windowPackage, windowProgram, argv);
}

} // namespace ag::cli
