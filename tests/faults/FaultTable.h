#pragma once

#include "FaultScene.h"

#include <chrono>
#include <vector>

namespace faults {

/// The stall limit that both programs' HTTP components get in the fault table: a stall of
/// kServerStall must pass it by far, an ordinary answer on a busy machine never.
inline constexpr std::chrono::milliseconds kStallLimit{1000};
/// How long a stalling server says nothing.
inline constexpr std::chrono::milliseconds kServerStall{5000};

/// Every fault tried against both programs, with the outcome each must give.
std::vector<FaultCase> FaultTable();

} // namespace faults
