// Http10Client::GetParallel against a loopback server: each request over a connection of its
// own, at most `width` at a time. How each request of a parallel run ends is in
// tests/transfer/ClientParallelTest.cpp, with the current client's ends beside it.

#include "albumgrab-legacy/Http10Client.h"

#include "tests/support/LoopbackServer.h"
#include "tests/support/StringSink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using agtest::LoopbackServer;
using agtest::StringSink;
using legacy::Http10Client;
using Reply = LoopbackServer::Reply;
using namespace std::chrono_literals;

// HTTP/1.0 keeps no connection: a request has its own, and no more than `width` are open.
TEST(LegacyGetParallelConnections, OnePerRequestAtMostWidthAtOnce) {
    // Eight requests for three places, so requests are still waiting while the limit is reached.
    constexpr int kWidth = 3;
    constexpr int kRequests = 8;
    // Atomic because the handler below runs for several connections at the same time.
    std::atomic<int> underWay = 0;
    std::atomic<int> most = 0;
    LoopbackServer server;
    server.SetFallback([&](const LoopbackServer::Request& request) {
        const int now = ++underWay;
        // Raises most to now unless it is already as high. With now at 3 and most at 2 the
        // exchange stores 3; if another thread stored 3 first, the failed exchange loads that into
        // seen and the loop ends.
        for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        // Holds the requests open long enough to overlap. If they were answered at once, each
        // might end before the next arrived and the peak would stay below the width.
        std::this_thread::sleep_for(150ms);
        // Lowered before the reply goes out, so a request that starts after this answer cannot be
        // counted together with it.
        --underWay;
        return Reply::Ok("body of " + request.target);
    });

    Http10Client client;
    std::vector<StringSink> sinks(kRequests);
    int given = 0;
    // No HTTP status is -1, so a request that was never reported stands out in the comparison.
    std::vector<int> statuses(kRequests, -1);
    client.GetParallel(
        kWidth,
        [&]() -> std::optional<Http10Client::ParallelRequest> {
            if (given == kRequests)
                return std::nullopt;
            const int i = given++;
            // The index is part of the target and the server echoes the target, so a body
            // delivered to the wrong sink is noticed.
            return Http10Client::ParallelRequest{server.Base() + "/" + std::to_string(i),
                                                 &sinks[static_cast<std::size_t>(i)]};
        },
        [&](int index, Http10Client::Outcome outcome) {
            statuses[static_cast<std::size_t>(index)] = outcome.status;
        });

    EXPECT_EQ(statuses, std::vector<int>(kRequests, 200));
    for (int i = 0; i < kRequests; ++i)
        EXPECT_EQ(sinks[static_cast<std::size_t>(i)].text, "body of /" + std::to_string(i));
    EXPECT_EQ(server.Connections(), kRequests);
    // Equality checks both directions: a higher peak would break the limit, a lower one would mean
    // that the requests had not run side by side.
    EXPECT_EQ(most.load(), kWidth) << "the requests ran side by side, no more than the width";
}

} // namespace
