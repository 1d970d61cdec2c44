/*
 * Meters bytes against a time-refilled budget: Take first credits the time since last_, then
 * charges the piece, so one piece can leave a debt.
 */
#include "common/transfer/RateGate.h"

#include <algorithm>

namespace ag {

RateGate::RateGate(std::int64_t bytesPerSecond, Clock::time_point now)
    : rate_(static_cast<double>(std::max<std::int64_t>(1, bytesPerSecond))), last_(now) {}

void RateGate::Refill(Clock::time_point now) {
    // Earlier or equal times add nothing, so last_ never moves back.
    if (now <= last_)
        return;
    const double seconds = std::chrono::duration<double>(now - last_).count();
    // A budget left unused fills up to one read only: an idle spell buys no burst.
    allowance_ = std::min(allowance_ + rate_ * seconds, static_cast<double>(ReadSize()));
    last_ = now;
}

bool RateGate::Take(std::size_t bytes, Clock::time_point now) {
    Refill(now);
    if (allowance_ < 0)
        return false;
    allowance_ -= static_cast<double>(bytes);
    return true;
}

RateGate::Clock::time_point RateGate::ReadyAt() const {
    if (allowance_ >= 0)
        return last_;
    // At 100000 bytes a second, a debt of 25000 clears 0.25 s after last_; rounding up keeps the
    // time from falling short.
    return last_ +
           std::chrono::ceil<Clock::duration>(std::chrono::duration<double>(-allowance_ / rate_));
}

std::size_t RateGate::ReadSize() const {
    return static_cast<std::size_t>(std::clamp(rate_ / 4, 1024.0, 256.0 * 1024));
}

} // namespace ag
