#pragma once

#include <string>

namespace ag::cli {

/// The window program of a command-line executable: `relativePath` (from the folder of the
/// running executable to the window program's file) resolved against that folder, which is
/// read from /proc/self/exe. Empty when the running executable cannot be found.
std::string WindowProgramPath(const std::string& relativePath);

/// The one line printed when the window program cannot be started: it names `program`, the
/// window program's `path` and the reason (`error`, an errno value; ENOENT says the window is
/// not installed, and then names `package`, the package that installs it), and points at the
/// command line ("<program> --help"); in the user's language, the reason as strerror gives it.
std::string WindowFailureLine(const std::string& program, const std::string& package,
                              const std::string& path, int error);

/// What a program started without arguments does: it checks that a display can be opened
/// (DisplayAvailable), then replaces the process with the window program found by
/// WindowProgramPath(`relativePath`), passing `argv` and the environment unchanged, so that
/// the window runs under the same process id and its exit status is the program's. Returns
/// only when that cannot happen, after one line on standard error (NoDisplayLine or
/// WindowFailureLine, which names `package` when the window program is missing); the result
/// is then the exit status, 1.
int HandOverToWindow(const std::string& program, const std::string& package,
                     const std::string& relativePath, char** argv);

} // namespace ag::cli
