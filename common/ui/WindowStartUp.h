#pragma once

#include "common/cli/ProgramDescription.h"
#include "common/ui/TApplication.h"

#include <functional>

namespace ag {

/// Creates a program's windows on the application: the main window first, as the first form
/// created is the one whose closing ends the program.
using FormsMaker = std::function<void(TApplication& application)>;

/// The forms maker of a program with a main window of class Main and an about box of class
/// About: CreateForm of each, in that order, into `mainForm` and `aboutBox`, which must live as
/// long as the program.
template <class Main, class About> FormsMaker MainAndAbout(Main*& mainForm, About*& aboutBox) {
    return [&mainForm, &aboutBox](TApplication& application) {
        application.CreateForm(mainForm);
        application.CreateForm(aboutBox);
    };
}

/// The windowed program from start to end: initialises the application object (when the
/// toolkit cannot open its display, one line on standard error and exit status 1), watches
/// SIGTERM and SIGHUP (StopSignalWatch), gives the desktop the program's application id, sets
/// the program's title when it has one (else the title stays the executable's file name cut
/// before its first "." with every letter after the first in lower case), makes the windows
/// with `makeForms`, and runs the message loop until the main window is closed. A failure
/// that leaves start-up is shown by the default exception display: a failure of the window
/// layer or of a component (ag::Exception) with its message, any other with an empty text.
/// Returns 0, or 128 + the signal when SIGTERM or SIGHUP ended it. `argc` and `argv` are the
/// entry routine's.
int RunWindows(int& argc, char** argv, const cli::ProgramDescription& program,
               const FormsMaker& makeForms);

/// The entry routine of a program's window: sets up the messages in the user's language from
/// `localeFolder` (relative to the executable's folder) for its one line about a missing
/// display, makes a write past a file-size limit fail instead of ending the process, and runs
/// RunWindows when a display is there (else that line and exit status 1). Returns the process
/// exit status.
int RunWindowProgram(int& argc, char** argv, const cli::ProgramDescription& program,
                     const FormsMaker& makeForms, const char* localeFolder);

} // namespace ag
