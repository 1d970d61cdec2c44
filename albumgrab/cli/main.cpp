// Entry routine of albumgrab: the command line when it is given arguments, else the window
// program, which this process becomes. This executable loads no Qt library.

#include "albumgrab/cli/CommandLine.h"
#include "common/cli/CommandLineDriver.h"

int main(int argc, char** argv) {
    return ag::cli::RunProgram(argc, argv, albumgrab::Description(), ALBUMGRAB_LOCALE_FOLDER,
                               ALBUMGRAB_WINDOW_PROGRAM);
}
