#pragma once

#include "common/core/Limits.h"
#include "common/core/LowSpeedRule.h"

#include <chrono>

namespace ag {

/// The time limits of one transfer. Time that the transfer loop spends in its hook (a modal
/// box opened from the window's pump, say) counts against none of them.
struct TransferLimits {
    /// From the start of the transfer (name look-up included) until the connection stands,
    /// through any proxy tunnel.
    std::chrono::milliseconds connect = limits::kConnect;
    /// Once connected: no byte of the answer, header or body, for this long (libcurl hands
    /// on a header line only once it is whole: its bytes count then). Also the time from the
    /// request going out until the final answer's header is whole, interim answers ("102
    /// Processing") included.
    std::chrono::milliseconds stall = limits::kStall;
    /// Once the final header is whole: fewer than LowSpeedRule::kMinBytes (16 KiB) of the
    /// body in this long (a trickle).
    std::chrono::milliseconds lowSpeedWindow = LowSpeedRule::kWindow;
};

} // namespace ag
