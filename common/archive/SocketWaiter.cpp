/*
 * Waits on one socket with poll(2) until a fixed deadline, which interrupting signals do not
 * extend.
 */
#include "common/archive/SocketWaiter.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>

namespace ag::archive {

bool PollWaiter::Wait(int fd, bool forWrite, std::chrono::steady_clock::time_point until) {
    pollfd watched{fd, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
    for (;;) {
        // Rounded up: 0.4 ms left polls for 1 ms, not 0.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        // A negative timeout would make poll wait without limit; 0 checks once.
        const int ready = ::poll(&watched, 1, static_cast<int>(std::max<long>(left.count(), 0)));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return ready != 0; // a poll failure: let the caller's read say what is wrong
    }
}

} // namespace ag::archive
