#pragma once

#include "tests/support/LoopbackServer.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace agtest {

/// A loopback server that answers each target with its script: the n-th request of a target
/// gets the n-th reply, the last one repeating; a target without a script gets 404.
class ScriptedServer {
public:
    using Reply = LoopbackServer::Reply;

    ScriptedServer() {
        server_.SetFallback([this](const LoopbackServer::Request& request) {
            std::lock_guard lock(mutex_);
            const auto found = scripts_.find(request.target);
            if (found == scripts_.end() || found->second.empty())
                return Reply::Status(404, "Not Found");
            const std::size_t n = served_[request.target]++;
            return found->second[std::min(n, found->second.size() - 1)];
        });
    }

    void Script(const std::string& target, std::vector<Reply> replies) {
        std::lock_guard lock(mutex_);
        scripts_[target] = std::move(replies);
    }

    std::string Base() const { return server_.Base(); }
    const LoopbackServer& Server() const { return server_; }

private:
    LoopbackServer server_;
    std::mutex mutex_;
    std::map<std::string, std::vector<Reply>> scripts_;
    std::map<std::string, std::size_t> served_;
};

/// An answer of `body` whose head comes only after `after`: a request that is still in flight
/// while others end.
inline LoopbackServer::Reply SlowReply(std::string body, std::chrono::milliseconds after) {
    LoopbackServer::Reply reply = LoopbackServer::Reply::Ok(std::move(body));
    reply.headStall = after;
    return reply;
}

/// 503 with the body "busy" that asks for a retry after `seconds` (0: at once, so that a test
/// waits no backoff).
inline LoopbackServer::Reply UnavailableReply(int seconds = 0) {
    LoopbackServer::Reply reply = LoopbackServer::Reply::Status(503, "Service Unavailable", "busy");
    reply.headers.emplace_back("Retry-After", std::to_string(seconds));
    return reply;
}

} // namespace agtest
