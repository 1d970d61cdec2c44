// Entry routine of albumgrab-legacy: the command line when it is given arguments, else the
// windows.

#include "CommandLine.h"
#include "StartUp.h"

int main(int argc, char** argv) {
    // The command line runs headless: no toolkit is started for it.
    if (argc > 1)
        return legacy::RunCommandLine(argc, argv);
    return legacy::RunWindows(argc, argv);
}
