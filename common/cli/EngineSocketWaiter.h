#pragma once

#include "common/archive/SocketWaiter.h"
#include "common/transfer/RequestEngine.h"

namespace ag::cli {

/// The command line's way for a download archive's database connection to wait for its
/// socket: on the album run's own request engine, so that the photos under way with -j N go
/// on while a look-up or a record waits for the server. The engine must outlive it; the
/// archive may wait only outside the engine's hook (a look-up from the run's next request is
/// fine).
class EngineSocketWaiter final : public archive::SocketWaiter {
public:
    explicit EngineSocketWaiter(RequestEngine& engine) : engine_(engine) {}

    bool Wait(int fd, bool forWrite, std::chrono::steady_clock::time_point until) override {
        return engine_.WaitForSocket(fd, forWrite, until);
    }

private:
    RequestEngine& engine_;
};

} // namespace ag::cli
