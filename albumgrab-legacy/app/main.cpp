// Entry routine of albumgrab-legacy: the command line when it is given arguments, else the
// windows.

#include "albumgrab-legacy/Program.h"
#include "albumgrab-legacy/app/StartUp.h"
#include "albumgrab-legacy/cli/CommandLine.h"
#include "common/cli/DisplayCheck.h"

#include <csignal>
#include <iostream>

int main(int argc, char** argv) {
    // A file-size limit (ulimit -f) makes the write fail instead of killing the program, so
    // that the failure takes its normal way: a photo fails, the page file ends the job.
    std::signal(SIGXFSZ, SIG_IGN);
    // The command line runs headless: no toolkit is started for it.
    if (argc > 1)
        return legacy::RunCommandLine(argc, argv);
    // Without a display the toolkit would abort with a message about its platform plugin.
    if (!ag::cli::DisplayAvailable()) {
        std::cerr << ag::cli::NoDisplayLine(legacy::kProgramName) << std::flush;
        return 1;
    }
    return legacy::RunWindows(argc, argv);
}
