#pragma once

#include <atomic>
#include <chrono>
#include <thread>

namespace agbench {

/// A TCP relay on 127.0.0.1 that holds every chunk of bytes for a fixed delay in each
/// direction before passing it on, as a server a few milliseconds away would be (these
/// machines have no netem). It listens at a port the system gives and forwards each connection
/// to `upstreamPort` on 127.0.0.1, nowhere else; an end of either side reaches the other after
/// the same delay. Runs on a thread of its own until it is destroyed.
class DelayRelay {
public:
    /// Throws std::runtime_error when it cannot listen.
    DelayRelay(int upstreamPort, std::chrono::milliseconds delay);
    ~DelayRelay();
    DelayRelay(const DelayRelay&) = delete;
    DelayRelay& operator=(const DelayRelay&) = delete;

    int Port() const { return port_; }

private:
    void Run();

    int upstreamPort_;
    std::chrono::milliseconds delay_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace agbench
