#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace ag {

/// The bytes per second that transfers together may receive: a budget that fills at that rate
/// and that each piece of an answer draws on as it arrives. A piece is let through whenever the
/// budget is not in debt, and may put it into debt; the pieces after it wait until the debt is
/// paid. Over a run the bytes received stay within the rate, give or take one piece.
class RateGate {
public:
    using Clock = std::chrono::steady_clock;

    /// `bytesPerSecond` above 0. The budget starts empty: no burst at the start.
    explicit RateGate(std::int64_t bytesPerSecond, Clock::time_point now = Clock::now());

    /// True when a piece of `bytes` may be received at `now`: it is then drawn from the
    /// budget. False when it must wait until ReadyAt().
    bool Take(std::size_t bytes, Clock::time_point now = Clock::now());

    /// When the budget is out of debt (a time past when it is not in debt).
    Clock::time_point ReadyAt() const;

    /// The most bytes a transfer should read at once under the gate: about a quarter of a
    /// second's worth, from 1 KiB to 256 KiB, so that no piece waits long.
    std::size_t ReadSize() const;

private:
    void Refill(Clock::time_point now);

    double rate_;
    /// Bytes that may still be received; negative: the debt.
    double allowance_ = 0;
    Clock::time_point last_;
};

} // namespace ag
