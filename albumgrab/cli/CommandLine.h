#pragma once

#include "common/cli/CommandLineOptions.h"

namespace albumgrab {

/// Runs albumgrab from the command line, headless (no window, no display needed):
///   albumgrab [-q] [--skip-existing] [--site-base URL] ALBUM_ADDRESS FOLDER
///   albumgrab -h | --help | -V | --version
/// Returns the process exit status: 0 done, 1 a failure ended the job, 2 bad usage,
/// 3 the album page gave no photo count or no photo link, 4 some photos were not stored,
/// 130 stopped with Ctrl-C, 143 / 129 stopped by SIGTERM / SIGHUP.
int RunCommandLine(int argc, char** argv);

/// What albumgrab's command line is parsed by: its name, version, options and album
/// example.
ag::cli::ProgramInfo CommandLineProgram();

} // namespace albumgrab
