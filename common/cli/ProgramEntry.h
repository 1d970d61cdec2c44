#pragma once

#include "common/cli/CommandLineDriver.h"

namespace ag::cli {

/// The entry routine of a program's command line: with arguments, the command-line mode
/// (RunFromCommandLine), else the hand-over to the window program at
/// `windowProgram` (HandOverToWindow), which this process becomes. Sets up the messages in the
/// user's language from `localeFolder` (SetUpMessages, both paths relative to the executable's
/// folder) first, and makes a write past a file-size limit fail instead of ending the process.
/// Returns the process exit status.
int RunProgram(int argc, char** argv, const ProgramDescription& program, const char* localeFolder,
               const char* windowProgram);

} // namespace ag::cli
