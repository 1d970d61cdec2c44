#pragma once

#include <vector>

namespace agtest {

/// A listener on 127.0.0.1 whose accept queue is full: a further connection attempt to its
/// port goes unanswered, so it ends only at the client's own connect limit. Closes its sockets
/// when destroyed. Throws std::runtime_error when the listener cannot be set up.
class FullListener {
public:
    FullListener();
    ~FullListener();
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;

    /// The listener's port.
    int Port() const { return port_; }

private:
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

} // namespace agtest
