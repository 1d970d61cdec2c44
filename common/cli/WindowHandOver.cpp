#include "common/cli/WindowHandOver.h"

#include "common/cli/DisplayCheck.h"
#include "common/cli/ExitStatus.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace ag::cli {

std::string WindowProgramPath(const std::string& relativePath) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || self.empty())
        return {};
    return (self.parent_path() / relativePath).lexically_normal().string();
}

std::string WindowFailureLine(const std::string& program, const std::string& path, int error) {
    const std::string what =
        error == ENOENT ? "the window is not installed" : "the window cannot be started";
    return program + ": " + what + " (" + path + "): " + std::strerror(error) +
           "; the command line needs none: " + program + " --help\n";
}

int HandOverToWindow(const std::string& program, const std::string& relativePath, char** argv) {
    // Checked here, before the window toolkit is loaded at all: without a display it would
    // abort with a message about its platform plugin.
    if (!DisplayAvailable()) {
        std::cerr << NoDisplayLine(program) << std::flush;
        return kExitFailure;
    }
    const std::string path = WindowProgramPath(relativePath);
    if (path.empty()) {
        // No folder to look in: the window program is as good as missing.
        std::cerr << WindowFailureLine(program, relativePath, ENOENT) << std::flush;
        return kExitFailure;
    }
    ::execv(path.c_str(), argv);
    const int error = errno;
    std::cerr << WindowFailureLine(program, path, error) << std::flush;
    return kExitFailure;
}

} // namespace ag::cli
