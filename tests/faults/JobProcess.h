#pragma once

#include "tests/faults/FaultScene.h"
#include "tests/support/ChildProcess.h"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace faults {

/// The path of `program`'s executable in this build; empty when it is not built.
std::string ExecutableOf(Program program);

/// Starts a job of `program`'s command line (without waiting) that downloads the album of
/// the site at `base` into `destination`, `options` given before the album address, its
/// standard error captured and `limits` set as ChildOptions::limits says: the site's base is
/// given in ALBUMGRAB_SITE_BASE and no display is named, the rest of the environment is this
/// process's.
agtest::RunningChild StartJob(Program program, const std::string& base,
                              const std::string& destination,
                              const std::vector<std::string>& options = {},
                              const std::vector<std::pair<int, rlim_t>>& limits = {});

/// StartJob, then waits for the job's end: killed once `limit` has passed (killedOverTime).
agtest::ChildRun RunJob(Program program, const std::string& base, const std::string& destination,
                        std::chrono::milliseconds limit,
                        const std::vector<std::string>& options = {},
                        const std::vector<std::pair<int, rlim_t>>& limits = {});

} // namespace faults
