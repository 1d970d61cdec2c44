/*
 * Checks the two decisions behind trying a request again: how long to wait before a given retry,
 * and whether the way a transfer ended makes it worth repeating. The delay cases pass the elapsed
 * time in as a value, so they need no real waiting. The transient cases first run a real transfer
 * against a loopback server, or a closed port, and then hand the ended transfer to the rule. The
 * last test covers the pause between tries, which the transfer loop itself provides.
 */
#include "common/transfer/RetryRule.h"

#include "common/transfer/TransferLoop.h"
#include "tests/support/CaseName.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/StringSink.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace {

using agtest::LoopbackServer;
using Reply = LoopbackServer::Reply;
using namespace std::chrono_literals;

struct DelayCase {
    const char* name;
    int retries;
    int retry;
    std::string retryAfter;
    // nullopt means that no further try is made, which differs from a delay of 0 s: that one
    // retries at once.
    std::optional<std::chrono::milliseconds> delay;
    /// Since the request's first try (the total is RetryRule::kMaxTotal, 10 min).
    std::chrono::milliseconds sinceFirstTry{0};
};

using agtest::PrintTo;

class RetryDelayTest : public ::testing::TestWithParam<DelayCase> {};

TEST_P(RetryDelayTest, BacksOffDoublingWithinItsBounds) {
    const DelayCase& c = GetParam();
    EXPECT_EQ(ag::RetryRule(c.retries).DelayBefore(c.retry, c.retryAfter, c.sinceFirstTry),
              c.delay);
}

// The backoff is 1 s doubled per retry: 1, 2, 4, 8, 16, and the sixth, 32, is cut to 30 s. A
// Retry-After in seconds replaces it: 60 is taken, while 61 ends the tries instead of being cut.
// Time passed plus delay must stay under the total: 10 min - 2001 ms + 2 s is 1 ms short of it and
// allowed, 10 min - 2 s + 2 s reaches it and is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, RetryDelayTest,
    ::testing::Values(
        DelayCase{"NoRetriesByDefault", 0, 1, "", std::nullopt}, DelayCase{"First", 3, 1, "", 1s},
        DelayCase{"Second", 3, 2, "", 2s}, DelayCase{"Third", 3, 3, "", 4s},
        DelayCase{"PastTheCount", 3, 4, "", std::nullopt},
        DelayCase{"SixthIsCapped", 10, 6, "", 30s}, DelayCase{"FarOnStaysCapped", 100, 90, "", 30s},
        DelayCase{"RetryAfterWins", 3, 1, "7", 7s}, DelayCase{"RetryAfterZero", 3, 2, "0", 0s},
        DelayCase{"RetryAfterAtTheBound", 3, 1, "60", 60s},
        DelayCase{"RetryAfterPastTheBoundEndsTheTries", 3, 1, "61", std::nullopt},
        DelayCase{"RetryAfterHugeEndsTheTries", 3, 1, "99999999999999", std::nullopt},
        DelayCase{"RetryAfterDateGivesTheBackoff", 3, 2, "Wed, 21 Oct 2015 07:28:00 GMT", 2s},
        DelayCase{"NegativeRetriesAreNone", -2, 1, "", std::nullopt},
        DelayCase{"StartsBeforeTheTotal", 3, 2, "", 2s, 10min - 2001ms},
        DelayCase{"WouldStartAtTheTotal", 3, 2, "", std::nullopt, 10min - 2s},
        DelayCase{"RetryAfterPastTheTotal", 3, 1, "60", std::nullopt, 9min + 30s},
        DelayCase{"FirstTryPastTheTotal", 3, 1, "0", std::nullopt, 11min}),
    agtest::CaseName<RetryDelayTest::ParamType>);

struct TransientCase {
    const char* name;
    Reply reply;
    bool transient;
};

Reply Dropped() {
    Reply reply = Reply::Ok(std::string(4000, 'x'));
    // Far below the 4000 bytes of the body, so the connection breaks while the client still
    // expects data.
    reply.dropAfter = 100;
    return reply;
}

class TransientTest : public ::testing::TestWithParam<TransientCase> {};

TEST_P(TransientTest, OnlyPassingFailuresAreTransient) {
    const TransientCase& c = GetParam();
    LoopbackServer server;
    server.Add("/a", c.reply);
    ag::TransferLoop loop;
    ag::EasyHandle easy;
    const std::string url = server.Base() + "/a";
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    agtest::StringSink sink;
    // The stall limit of 500 ms is the one the slow replies must hit: it is far below the 30 s of
    // Stalled() and the 2 s that LateHeader() takes (20 answers, 100 ms apart).
    ag::Transfer transfer(easy, sink, {10s, 500ms, 60s});
    loop.Run(transfer);
    EXPECT_EQ(ag::RetryRule::IsTransient(transfer), c.transient);
}

Reply Stalled() {
    Reply reply = Reply::Ok("late");
    reply.headStall = 30s;
    return reply;
}

/// Interim answers 100 ms apart, past the stall limit of 500 ms: a late header.
Reply LateHeader() {
    Reply reply = Reply::Ok("late");
    reply.interimAnswers = 20;
    reply.interimEvery = 100ms;
    return reply;
}

Reply LongHeaderLine() {
    Reply reply = Reply::Ok("ok");
    reply.headers.emplace_back("X-Long", std::string(1024 * 1024, 'h'));
    return reply;
}

// An answer that would come out the same next time (302, 403, 404, an overlong header line) is not
// transient; 429, the 5xx codes, a broken connection and a passed time limit are.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransientTest,
    ::testing::Values(
        TransientCase{"Success", Reply::Ok("ok"), false},
        TransientCase{"NotFound", Reply::Status(404, "Not Found"), false},
        TransientCase{"Forbidden", Reply::Status(403, "Forbidden"), false},
        TransientCase{"Redirect", Reply::Redirect(302, "/b"), false},
        TransientCase{"TooManyRequests", Reply::Status(429, "Too Many Requests"), true},
        TransientCase{"ServerError", Reply::Status(500, "Internal Server Error"), true},
        TransientCase{"Unavailable", Reply::Status(503, "Service Unavailable"), true},
        TransientCase{"DroppedMidBody", Dropped(), true}, TransientCase{"Stalled", Stalled(), true},
        TransientCase{"LateHeader", LateHeader(), true},
        TransientCase{"HeaderLineTooLong", LongHeaderLine(), false}),
    agtest::CaseName<TransientTest::ParamType>);

TEST(RetryRule, RefusedConnectionIsTransient) {
    ag::TransferLoop loop;
    ag::EasyHandle easy;
    const std::string url = "http://127.0.0.1:" + std::to_string(agtest::ClosedPort()) + "/a";
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    agtest::StringSink sink;
    ag::Transfer transfer(easy, sink);
    ASSERT_EQ(loop.Run(transfer), ag::Transfer::End::Failed);
    EXPECT_TRUE(ag::RetryRule::IsTransient(transfer));
}

// --- Waiting between tries ------------------------------------------------------------------

struct Stop {};

// Wait returns true when the whole time has passed and false when the question it is given answers
// true.
TEST(TransferLoopWait, RunsTheHookAndEndsAtOnceWhenAskedOrWhenTheHookThrows) {
    ag::TransferLoop loop;
    int hooks = 0;
    loop.SetHook([&hooks] { ++hooks; });
    EXPECT_TRUE(loop.Wait(200ms));
    EXPECT_GT(hooks, 1) << "the hook runs while the loop waits";

    int asked = 0;
    const auto start = std::chrono::steady_clock::now();
    // The third call answers true, so exactly three calls show that the question is not asked
    // again after that.
    EXPECT_FALSE(loop.Wait(60s, [&asked] { return ++asked >= 3; }));
    EXPECT_EQ(asked, 3);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);

    loop.SetHook([] { throw Stop{}; });
    EXPECT_THROW(loop.Wait(60s), Stop);
}

} // namespace
