// Entry routine of albumgrab-legacy's window program, which the command line
// (albumgrab-legacy/cli/main.cpp) becomes when it is started without arguments: the windows.
// Arguments are the toolkit's.

#include "albumgrab-legacy/app/TAboutBox.h"
#include "albumgrab-legacy/app/TMainForm.h"
#include "albumgrab-legacy/cli/CommandLine.h"
#include "common/ui/WindowStartUp.h"

int main(int argc, char** argv) {
    return ag::RunWindowProgram(argc, argv, legacy::Description(),
                                ag::MainAndAbout(legacy::MainForm, legacy::AboutBox),
                                ALBUMGRAB_LOCALE_FOLDER);
}
