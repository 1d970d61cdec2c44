// Entry routine of albumgrab-legacy's window program, which the command line
// (albumgrab-legacy/cli/main.cpp) becomes when it is started without arguments: the windows.
// Arguments are the toolkit's.

#include "albumgrab-legacy/Program.h"
#include "albumgrab-legacy/app/StartUp.h"
#include "common/cli/DisplayCheck.h"
#include "common/cli/Messages.h"

#include <csignal>
#include <iostream>

int main(int argc, char** argv) {
    // A file-size limit (ulimit -f) makes the write fail instead of killing the program, so
    // that the failure takes its normal way: a photo fails, the page file ends the job.
    std::signal(SIGXFSZ, SIG_IGN);
    // For the one line below; the windows' own texts are Russian in every locale.
    ag::cli::SetUpMessages(legacy::kProgramName, ALBUMGRAB_LOCALE_FOLDER);
    // The command line checked this before it handed over; checked again for a start of this
    // file by other means, as without a display the toolkit would abort with a message about
    // its platform plugin.
    if (!ag::cli::DisplayAvailable()) {
        std::cerr << ag::cli::NoDisplayLine(legacy::kProgramName) << std::flush;
        return 1;
    }
    return legacy::RunWindows(argc, argv);
}
