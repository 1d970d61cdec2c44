// Http10Client::GetParallel against a scripted loopback server: each request ends as Get would
// end it (its status and body, its redirects, its retries, a refused address) while the others
// go on, each over a connection of its own, at most `width` at a time.

#include "albumgrab-legacy/Http10Client.h"
#include "albumgrab-legacy/HttpRequestError.h"

#include "tests/support/CaseName.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/StringSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using agtest::LoopbackServer;
using agtest::ScriptedServer;
using agtest::StringSink;
using legacy::Http10Client;
using Reply = LoopbackServer::Reply;
using namespace std::chrono_literals;

/// 503 that asks for a retry at once.
Reply Unavailable() {
    Reply reply = Reply::Status(503, "Service Unavailable", "busy");
    reply.headers.emplace_back("Retry-After", "0");
    return reply;
}

/// Answered only after a while: a request still under way while the others end.
Reply Slow(std::string body) {
    Reply reply = Reply::Ok(std::move(body));
    reply.headStall = 300ms;
    return reply;
}

struct RequestRow {
    /// "{base}" stands for the server's base address.
    std::string address;
    /// The answers to its tries, in order (the last one repeats); none for an address off the
    /// server.
    std::vector<Reply> replies;
    /// The final status; 0 for a failure.
    int status;
    /// The sink's bytes; for a failure, words its message holds.
    std::string text;
    /// The address of its last hop ("{base}" as above).
    std::string lastAddress;
    int tries = 1;
};

/// A target that a redirect leads to.
struct HopRow {
    std::string target;
    std::vector<Reply> replies;
};

struct ParallelCase {
    const char* name;
    int width;
    int retries;
    std::vector<RequestRow> requests;
    std::vector<HopRow> hops = {};
};

using agtest::PrintTo;

std::string Expand(std::string text, const std::string& base) {
    if (const auto at = text.find("{base}"); at != std::string::npos)
        text.replace(at, 6, base);
    return text;
}

class LegacyGetParallel : public testing::TestWithParam<ParallelCase> {};

TEST_P(LegacyGetParallel, EachRequestEndsAsGetWould) {
    const ParallelCase& c = GetParam();
    ScriptedServer site;
    for (const RequestRow& row : c.requests)
        if (row.address.starts_with("{base}"))
            site.Script(row.address.substr(6), row.replies);
    for (const HopRow& hop : c.hops)
        site.Script(hop.target, hop.replies);

    Http10Client client;
    client.SetRetries(c.retries);
    std::vector<StringSink> sinks(c.requests.size());
    std::size_t given = 0;
    std::map<int, std::vector<Http10Client::Outcome>> reported;
    client.GetParallel(
        c.width,
        [&]() -> std::optional<Http10Client::ParallelRequest> {
            if (given == c.requests.size())
                return std::nullopt;
            const std::size_t i = given++;
            return Http10Client::ParallelRequest{Expand(c.requests[i].address, site.Base()),
                                                 &sinks[i]};
        },
        [&](int index, Http10Client::Outcome outcome) { reported[index].push_back(outcome); });

    ASSERT_EQ(reported.size(), c.requests.size());
    for (std::size_t i = 0; i < c.requests.size(); ++i) {
        const RequestRow& row = c.requests[i];
        const std::vector<Http10Client::Outcome>& ends = reported[static_cast<int>(i)];
        ASSERT_EQ(ends.size(), 1u) << row.address << " was not reported once";
        const Http10Client::Outcome& end = ends.front();
        EXPECT_EQ(end.status, row.status) << row.address;
        if (row.status != 0) {
            EXPECT_FALSE(end.failure) << row.address;
            EXPECT_EQ(sinks[i].text, row.text) << row.address;
        } else {
            try {
                ASSERT_TRUE(end.failure) << row.address;
                std::rethrow_exception(end.failure);
            } catch (const legacy::EHttpRequestError& e) {
                EXPECT_NE(std::string(e.what()).find(row.text), std::string::npos)
                    << row.address << ": " << e.what();
            }
        }
        EXPECT_EQ(end.lastAddress, Expand(row.lastAddress, site.Base())) << row.address;
        EXPECT_EQ(end.tries, row.tries) << row.address;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LegacyGetParallel,
    testing::Values(
        ParallelCase{
            "StatusesBodiesAndRedirectsAsTheyCame",
            3,
            0,
            {{"{base}/a", {Slow("a")}, 200, "a", "{base}/a"},
             {"{base}/b", {Reply::Status(404, "Not Found", "missing")}, 404, "missing", "{base}/b"},
             {"{base}/c", {Reply::Redirect(302, "/c/next", "dropped")}, 200, "c", "{base}/c/next"}},
            {{"/c/next", {Reply::Ok("c")}}}},
        ParallelCase{"RetriedWhileTheOthersEnd",
                     2,
                     2,
                     {{"{base}/busy",
                       {Unavailable(), Unavailable(), Reply::Ok("at last")},
                       200,
                       "at last",
                       "{base}/busy",
                       3},
                      {"{base}/a", {Slow("a")}, 200, "a", "{base}/a"},
                      {"{base}/b", {Reply::Ok("b")}, 200, "b", "{base}/b"}}},
        ParallelCase{"RefusedAddressFailsAlone",
                     2,
                     0,
                     {{"https://127.0.0.1:1/a.jpg", {}, 0, "https", "https://127.0.0.1:1/a.jpg", 0},
                      {"{base}/b", {Reply::Ok("b")}, 200, "b", "{base}/b"}}},
        ParallelCase{"EndlessRedirectFailsAlone",
                     2,
                     0,
                     {{"{base}/loop",
                       {Reply::Redirect(302, "/loop")},
                       0,
                       "more than 10 redirects",
                       "{base}/loop"},
                      {"{base}/b", {Slow("b")}, 200, "b", "{base}/b"}}},
        ParallelCase{
            "OneAtATime",
            1,
            0,
            {{"{base}/a", {Reply::Ok("a")}, 200, "a", "{base}/a"},
             {"{base}/b", {Reply::Status(500, "Server Error", "oops")}, 500, "oops", "{base}/b"},
             {"{base}/c", {Reply::Ok("c")}, 200, "c", "{base}/c"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// HTTP/1.0 keeps no connection: a request has its own, and no more than `width` are open.
TEST(LegacyGetParallelConnections, OnePerRequestAtMostWidthAtOnce) {
    constexpr int kWidth = 3;
    constexpr int kRequests = 8;
    std::atomic<int> underWay = 0;
    std::atomic<int> most = 0;
    LoopbackServer server;
    server.SetFallback([&](const LoopbackServer::Request& request) {
        const int now = ++underWay;
        for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        std::this_thread::sleep_for(150ms);
        --underWay;
        return Reply::Ok("body of " + request.target);
    });

    Http10Client client;
    std::vector<StringSink> sinks(kRequests);
    int given = 0;
    std::vector<int> statuses(kRequests, -1);
    client.GetParallel(
        kWidth,
        [&]() -> std::optional<Http10Client::ParallelRequest> {
            if (given == kRequests)
                return std::nullopt;
            const int i = given++;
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
    EXPECT_EQ(most.load(), kWidth) << "the requests ran side by side, no more than the width";
}

} // namespace
