#pragma once

#include "tests/faults/FaultScene.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace faults {

/// The stall limit that both programs' HTTP components get in the fault table: a stall of
/// kServerStall must pass it by far, an ordinary answer on a busy machine never.
inline constexpr std::chrono::milliseconds kStallLimit{1000};
/// How long a stalling server says nothing.
inline constexpr std::chrono::milliseconds kServerStall{5000};
/// The low-speed window that both programs' HTTP components get in the fault table: a trickle
/// of kTrickleBytes bytes kTrickleEvery apart must break it by far. Longer than kStallLimit,
/// so that a stall after a few bytes is still reported as a stall.
inline constexpr std::chrono::milliseconds kLowSpeedWindow{2000};
/// A trickling server sends one byte this often, for kTrickleBytes bytes, before the rest.
inline constexpr std::chrono::milliseconds kTrickleEvery{200};
inline constexpr std::uint64_t kTrickleBytes = 40;

/// Every fault tried against both programs, with the outcome each must give.
std::vector<FaultCase> FaultTable();

} // namespace faults
