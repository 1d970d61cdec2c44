// Entry routine of albumgrab: the command line when it is given arguments, else the window
// program, which this process becomes. This executable loads no Qt library.

#include "albumgrab/Program.h"
#include "albumgrab/cli/CommandLine.h"
#include "common/cli/Messages.h"
#include "common/cli/WindowHandOver.h"

#include <csignal>

int main(int argc, char** argv) {
    // A file-size limit (ulimit -f) makes the write fail instead of killing the program, so
    // that the failure takes its normal way: a photo fails, the page file ends the job.
    std::signal(SIGXFSZ, SIG_IGN);
    ag::cli::SetUpMessages(albumgrab::kProgramName, ALBUMGRAB_LOCALE_FOLDER);
    if (argc > 1)
        return albumgrab::RunCommandLine(argc, argv);
    return ag::cli::HandOverToWindow(albumgrab::kProgramName, albumgrab::kWindowPackage,
                                     ALBUMGRAB_WINDOW_PROGRAM, argv);
}
