#pragma once

#include "common/core/JobResult.h"
#include "common/core/LowSpeedRule.h"
#include "common/core/PhotoFile.h"
#include "tests/faults/FaultScene.h"
#include "tests/support/FakeWindow.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace faults {

/// How one job ended: its result when it returned, or the message of the failure it threw.
struct JobRun {
    std::optional<ag::JobResult> result;
    std::string failure;
};

/// Runs one download job of `program` in this process, against the site at `siteBase`, with
/// its own HTTP component (given these time limits) and `window` as its window, storing no
/// photo larger than `photoLimit` bytes. The legacy component pumps the window while it
/// waits, as the legacy window's does.
JobRun RunJob(Program program, agtest::FakeWindow& window, const std::string& siteBase,
              std::chrono::milliseconds connectLimit, std::chrono::milliseconds stallLimit,
              std::chrono::milliseconds lowSpeedWindow = ag::LowSpeedRule::kWindow,
              std::uint64_t photoLimit = ag::kMaxPhotoBytes);

} // namespace faults
