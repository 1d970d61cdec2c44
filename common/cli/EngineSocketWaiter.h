#pragma once

#include "common/archive/SocketWaiter.h"
#include "common/transfer/RequestEngine.h"

namespace ag::cli {

/// The command line's way for a download archive's database connection to wait for its
/// socket: on the album run's own request engine once one is attached, so that the photos
/// under way with -j N go on while a look-up or a record waits for the server; by a plain poll
/// before (the archive is opened before the run's client exists). The archive may wait only
/// outside the engine's hook (a look-up from the run's next request is fine).
class EngineSocketWaiter final : public archive::SocketWaiter {
public:
    /// `engine` (null: none) must stay alive until it is replaced or the waiter goes.
    void Attach(RequestEngine* engine) { engine_ = engine; }

    bool Wait(int fd, bool forWrite, std::chrono::steady_clock::time_point until) override {
        return engine_ ? engine_->WaitForSocket(fd, forWrite, until)
                       : poll_.Wait(fd, forWrite, until);
    }

private:
    RequestEngine* engine_ = nullptr;
    archive::PollWaiter poll_;
};

} // namespace ag::cli
