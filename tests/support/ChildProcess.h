#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace agtest {

/// How a child process is started. Its standard error goes to the test's own unless
/// `captureError` is set; its other descriptors are closed (the test's are close-on-exec or
/// not inherited by posix_spawn's file actions).
struct ChildOptions {
    std::vector<std::string> arguments; ///< after the program's own name
    /// Changes to this process's environment: a value sets the variable, std::nullopt unsets it.
    std::map<std::string, std::optional<std::string>> environment;
    std::string input; ///< given on its standard input, which is then closed
    bool captureError = false;
    /// Killed (SIGKILL) once this long has passed since its start; zero: no limit.
    std::chrono::milliseconds timeLimit{0};
    /// Killed (SIGKILL) as soon as its resident memory is seen above this many KiB (looked at
    /// every 20 ms or so), so that a child whose memory runs away ends the test instead of the
    /// machine; zero: no bound.
    long residentBoundKb = 0;
};

/// How a child process ended.
struct ChildRun {
    bool started = false; ///< false: it could not be started (nothing else is filled)
    int exitCode = -1;    ///< -1 when it did not exit normally
    int signal = 0;       ///< the signal that ended it, 0 when it exited
    std::string output;   ///< its standard output
    std::string error;    ///< its standard error, when captured
    /// Its peak resident set (ru_maxrss), in KiB. The kernel counts in it the parent's memory
    /// that the child shared until its exec, so it is no measure of the child alone.
    long peakResidentKb = 0;
    double cpuSeconds = 0;        ///< processor time it used, user and system together
    double wallSeconds = 0;       ///< time from its start to its end
    bool killedOverBound = false; ///< killed because its memory passed residentBoundKb
    bool killedOverTime = false;  ///< killed because it ran past timeLimit
};

/// Runs `program` (a path; no search of PATH) as `options` say and waits for its end, reading
/// its output as it comes so that a child that prints much cannot block.
ChildRun RunChild(const std::string& program, const ChildOptions& options);

/// VmRSS of process `pid` in KiB; 0 when it cannot be read.
long ResidentKb(pid_t pid);

} // namespace agtest
