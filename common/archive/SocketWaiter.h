#pragma once

#include <chrono>

namespace ag::archive {

/// How a database connection waits for its socket on the program's one thread. The command
/// line's waiter keeps the transfers under way going meanwhile; PollWaiter waits alone.
class SocketWaiter {
public:
    virtual ~SocketWaiter() = default;

    /// Returns once `fd` may be read (`forWrite` false) or written (true), or once `until` has
    /// passed, whichever comes first; true in the first case (a readiness that turns out to
    /// bring nothing is allowed). Must not throw but for what its own program's loop throws
    /// (a stop request, say).
    virtual bool Wait(int fd, bool forWrite, std::chrono::steady_clock::time_point until) = 0;
};

/// A SocketWaiter over poll(2): nothing else runs while it waits.
class PollWaiter final : public SocketWaiter {
public:
    bool Wait(int fd, bool forWrite, std::chrono::steady_clock::time_point until) override;
};

} // namespace ag::archive
