// Entry routine of albumgrab's window program, which the command line (albumgrab/cli/main.cpp)
// becomes when it is started without arguments: the windows. Arguments are the toolkit's.

#include "albumgrab/app/TAboutBox.h"
#include "albumgrab/app/TMainForm.h"
#include "albumgrab/cli/CommandLine.h"
#include "common/ui/WindowStartUp.h"

int main(int argc, char** argv) {
    return ag::RunWindowProgram(argc, argv, albumgrab::Description(),
                                ag::MainAndAbout(albumgrab::MainForm, albumgrab::AboutBox),
                                ALBUMGRAB_LOCALE_FOLDER);
}
