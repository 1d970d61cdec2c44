#pragma once

#include "common/archive/SocketWaiter.h"
#include "common/transfer/SiteClient.h"

namespace ag::cli {

/// The command line's way for a download archive's database connection to wait for its
/// socket: on the album run's client once one is attached (SiteClient::WaitForSocket), so that
/// the photos under way with -j N go on while a look-up or a record waits for the server; by a
/// plain poll before. The archive may wait only outside the client's hook (a look-up from the
/// run's next request is fine).
class ClientSocketWaiter final : public archive::SocketWaiter {
public:
    /// `client` (null: none) must stay alive until it is replaced or the waiter goes.
    void Attach(SiteClient* client) { client_ = client; }

    bool Wait(int fd, bool forWrite, std::chrono::steady_clock::time_point until) override {
        return client_ ? client_->WaitForSocket(fd, forWrite, until)
                       : poll_.Wait(fd, forWrite, until);
    }

private:
    SiteClient* client_ = nullptr;
    archive::PollWaiter poll_;
};

} // namespace ag::cli
