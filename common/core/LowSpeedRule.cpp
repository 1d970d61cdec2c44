#include "common/core/LowSpeedRule.h"

namespace ag {

void LowSpeedRule::Start(Clock::time_point now) {
    started_ = true;
    spanStart_ = now;
    spanBytes_ = 0;
}

void LowSpeedRule::Moved(std::uint64_t bytes, Clock::time_point now) {
    spanBytes_ += bytes;
    if (spanBytes_ >= minBytes_) {
        spanStart_ = now;
        spanBytes_ = 0;
    }
}

void LowSpeedRule::Pause(Clock::duration paused) {
    spanStart_ += paused;
}

bool LowSpeedRule::Broken(Clock::time_point now) const {
    // Moved() begins a new span whenever one reaches minBytes, so a span never holds as many.
    return started_ && now - spanStart_ >= window_;
}

} // namespace ag
