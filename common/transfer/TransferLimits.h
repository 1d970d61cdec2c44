#pragma once

#include "common/core/LowSpeedRule.h"

#include <chrono>

namespace ag {

/// The time limits of one transfer. Time that the transfer loop spends in its hook (a modal
/// box opened from the window's pump, say) counts against none of them.
struct TransferLimits {
    /// From the start of the transfer (name look-up included) until the connection stands,
    /// through any proxy tunnel.
    std::chrono::milliseconds connect{30'000};
    /// Once connected: no byte of the answer, header or body, for this long.
    std::chrono::milliseconds stall{60'000};
    /// Once connected: fewer than LowSpeedRule::kMinBytes of the answer in this long (a
    /// trickle).
    std::chrono::milliseconds lowSpeedWindow = LowSpeedRule::kWindow;
};

} // namespace ag
