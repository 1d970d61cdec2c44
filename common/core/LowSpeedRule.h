#pragma once

#include "common/core/Limits.h"

#include <chrono>
#include <cstdint>

namespace ag {

/// The rule that ends a trickling transfer: once a transfer has started, every span of `window`
/// must move at least `minBytes`. A span begins at the start and again each time the one before
/// reached `minBytes`; a span that lasts the whole window short of it breaks the rule. So the
/// rule breaks only when some stretch of `window` really moved fewer bytes, and a transfer that
/// keeps up the pace never breaks it, however long it runs.
///
/// Time is given by the caller, so that time which must not count (the window's pump, say) can
/// be left out with Pause().
class LowSpeedRule {
public:
    using Clock = std::chrono::steady_clock;

    /// A transfer must move at least this many bytes (16 KiB) ...
    static constexpr std::uint64_t kMinBytes = limits::kLowSpeedBytes;
    /// ... in every span of this length.
    static constexpr std::chrono::milliseconds kWindow = limits::kLowSpeedWindow;

    /// `window` must be positive.
    explicit LowSpeedRule(std::chrono::milliseconds window = kWindow,
                          std::uint64_t minBytes = kMinBytes)
        : window_(window), minBytes_(minBytes) {}

    /// Begins the first span at `now` (the connection is up); bytes counted before are forgotten.
    void Start(Clock::time_point now);
    /// Counts `bytes` that arrived at `now`. When the span reaches minBytes, the next span
    /// begins at `now`.
    void Moved(std::uint64_t bytes, Clock::time_point now);
    /// Leaves `paused` out of the running span: its start moves that much later.
    void Pause(Clock::duration paused);
    /// True when the running span has lasted the window with fewer than minBytes moved; always
    /// false before Start().
    bool Broken(Clock::time_point now) const;

    std::chrono::milliseconds Window() const { return window_; }
    std::uint64_t MinBytes() const { return minBytes_; }

private:
    std::chrono::milliseconds window_;
    std::uint64_t minBytes_;
    bool started_ = false;
    Clock::time_point spanStart_;
    std::uint64_t spanBytes_ = 0;
};

} // namespace ag
