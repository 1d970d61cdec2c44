#pragma once

#include "tests/support/LoopbackServer.h"

#include <string>
#include <vector>

namespace agtest {

/// A recording HTTP relay on 127.0.0.1 for tests, two stand-ins in one: an HTTP proxy (a GET
/// whose target is an absolute "http://127.0.0.1:<port>/..." address goes to that port) and
/// the front of a site (a GET whose target is a path goes to `upstream`). Either way the
/// request goes on in origin form ("GET /path VERSION") with its header lines unchanged, and
/// the answer comes back as the upstream gave it, but always ending the connection; as the
/// front of a site, the relay also puts its own address for the upstream's in the answer's
/// body (the site's links then lead back through the front). Records
/// every request as it arrived. A CONNECT is refused (403 Forbidden), and so is any host but
/// 127.0.0.1 (502 Bad Gateway): nothing beyond the loopback is ever reached.
class LoopbackRelay {
public:
    /// `upstream`: "http://127.0.0.1:<port>" for path targets; empty: such targets get 404.
    explicit LoopbackRelay(std::string upstream = {});

    /// "http://127.0.0.1:<port>"
    std::string Base() const { return server_.Base(); }
    int Port() const { return server_.Port(); }
    /// Requests received so far, in order, as they arrived.
    std::vector<LoopbackServer::Request> Requests() const { return server_.Requests(); }

private:
    LoopbackServer::Reply Forward(const LoopbackServer::Request& request) const;

    std::string upstream_;
    LoopbackServer server_;
};

} // namespace agtest
