#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace faults {

/// How a child process ended.
struct ChildRun {
    bool started = false;
    int exitCode = -1;  ///< -1 when it did not exit normally (a signal)
    std::string output; ///< its standard output
    /// Its peak resident set (ru_maxrss), in KiB. The kernel counts in it the parent's memory
    /// that the child shared until its exec, so it is no measure of the child alone.
    long peakResidentKb = 0;
    double cpuSeconds = 0;  ///< processor time it used, user and system together
    double wallSeconds = 0; ///< time from its start to its end
    /// It was killed because its resident memory passed the bound it was run with.
    bool killedOverBound = false;
};

/// Runs `program` with `arguments` (and this process's environment), waits for it, and gives
/// its standard output and peak memory. With `residentBoundKb` above 0, the child is killed
/// (SIGKILL) as soon as its resident memory is seen above that bound (it is looked at every
/// 20 ms or so), so that a child whose memory runs away ends the test instead of the machine.
/// VmRSS of process `pid` in KiB; 0 when it cannot be read.
long ResidentKb(pid_t pid);

ChildRun RunChild(const std::string& program, const std::vector<std::string>& arguments,
                  long residentBoundKb = 0);

} // namespace faults
