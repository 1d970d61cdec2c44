// Entry routine of albumgrab-legacy: the command line when it is given arguments, else the
// windows.

#include "CommandLine.h"
#include "StartUp.h"

#include <csignal>

int main(int argc, char** argv) {
    // A file-size limit (ulimit -f) makes the write fail instead of killing the program, so
    // that the failure takes its normal way: a photo fails, the page file ends the job.
    std::signal(SIGXFSZ, SIG_IGN);
    // The command line runs headless: no toolkit is started for it.
    if (argc > 1)
        return legacy::RunCommandLine(argc, argv);
    return legacy::RunWindows(argc, argv);
}
