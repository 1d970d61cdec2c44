#pragma once

namespace legacy {

/// The windowed program from start to end: initialises the application object (no title is
/// set, so the title is the executable's file name cut before its first "." with every letter
/// after the first in lower case), creates MainForm and then AboutBox, and runs the message
/// loop until the main window is closed. A failure during start-up is shown by the default
/// exception display: an ag::Exception with its message, any other with an empty text.
/// SIGTERM and SIGHUP end it cleanly (ag::StopSignalWatch). Returns 0, or 128 + the signal
/// when one of those ended it. `argc` and `argv` are the entry routine's.
int RunWindows(int& argc, char** argv);

} // namespace legacy
