// Entry routine of albumgrab-legacy: the command line when it is given arguments, else the
// window program, which this process becomes. This executable loads no Qt library.

#include "albumgrab-legacy/cli/CommandLine.h"
#include "common/cli/CommandLineDriver.h"

int main(int argc, char** argv) {
    return ag::cli::RunProgram(argc, argv, legacy::Description(), ALBUMGRAB_LOCALE_FOLDER,
                               ALBUMGRAB_WINDOW_PROGRAM);
}
