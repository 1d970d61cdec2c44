#include "common/cli/WindowHandOver.h"

#include "common/cli/DisplayCheck.h"
#include "common/cli/ExitStatus.h"
#include "common/cli/Messages.h"
#include "common/cli/OwnFolder.h"
#include "common/cli/StandardStreams.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace ag::cli {

std::string WindowProgramPath(const std::string& relativePath) {
    return PathFromOwnFolder(relativePath);
}

std::string WindowFailureLine(const std::string& program, const std::string& package,
                              const std::string& path, int error) {
    const char* const reason = std::strerror(error);
    if (error == ENOENT)
        // TRANSLATORS: the program, the window program's path, the reason, the package that
        // installs the window, the program.
        return Format(Tr("%s: the window is not installed (%s): %s; the package %s installs it; "
                         "the command line needs none: %s --help"),
                      program.c_str(), path.c_str(), reason, package.c_str(), program.c_str()) +
               "\n";
    // TRANSLATORS: the program, the window program's path, the reason, the program.
    return Format(Tr("%s: the window cannot be started (%s): %s; the command line needs none: "
                     "%s --help"),
                  program.c_str(), path.c_str(), reason, program.c_str()) +
           "\n";
}

int HandOverToWindow(const std::string& program, const std::string& package,
                     const std::string& relativePath, char** argv) {
    // Checked here, before the window toolkit is loaded at all: without a display it would
    // abort with a message about its platform plugin.
    if (!DisplayAvailable()) {
        StandardErrorText().WriteNow(NoDisplayLine(program));
        return kExitFailure;
    }
    const std::string path = WindowProgramPath(relativePath);
    if (path.empty()) {
        // No folder to look in: the window program is as good as missing.
        StandardErrorText().WriteNow(WindowFailureLine(program, package, relativePath, ENOENT));
        return kExitFailure;
    }
    ::execv(path.c_str(), argv);
    const int error = errno;
    StandardErrorText().WriteNow(WindowFailureLine(program, package, path, error));
    return kExitFailure;
}

} // namespace ag::cli
