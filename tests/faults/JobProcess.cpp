/*
 * Runs a program's command line as a child process against a test site. StartJob assembles
 * arguments, environment and limits and hands back the running child; RunJob builds on it and
 * blocks until the child ends or its time is up.
 */
#include "tests/faults/JobProcess.h"

#include "tests/faults/AlbumSites.h"

namespace faults {

std::string ExecutableOf(Program program) {
    return program == Program::Albumgrab ? ALBUMGRAB_EXE : LEGACY_EXE;
}

agtest::RunningChild StartJob(Program program, const std::string& base,
                              const std::string& destination,
                              const std::vector<std::string>& options,
                              const std::vector<std::pair<int, rlim_t>>& limits) {
    agtest::ChildOptions child;
    child.arguments = options;
    // The positional arguments follow the options: the album address first, the destination last.
    child.arguments.push_back(AlbumAddress(program, base));
    child.arguments.push_back(destination);
    child.environment = {{"ALBUMGRAB_SITE_BASE", base},
                         {"DISPLAY", std::nullopt},
                         {"WAYLAND_DISPLAY", std::nullopt}};
    child.captureError = true;
    child.limits = limits;
    return agtest::RunningChild(ExecutableOf(program), child);
}

agtest::ChildRun RunJob(Program program, const std::string& base, const std::string& destination,
                        std::chrono::milliseconds limit, const std::vector<std::string>& options,
                        const std::vector<std::pair<int, rlim_t>>& limits) {
    // Held in a local, the child object outlives the Wait call and is destroyed only when RunJob
    // returns.
    agtest::RunningChild job = StartJob(program, base, destination, options, limits);
    return job.Wait(limit);
}

} // namespace faults
