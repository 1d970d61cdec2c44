// Both programs' clients over the request engine, one request alone and as one of a parallel
// run: the header rule, the low-speed rule, the header line limit and the total time of
// retries, as each one reports them; a sink's body and its failure; a path alone.

#include "albumgrab-legacy/Http10Client.h"
#include "albumgrab/HttpClient.h"
#include "common/core/Exceptions.h"
#include "common/transfer/Transfer.h"
#include "tests/support/CaseName.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/StringSink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using agtest::LoopbackServer;
using agtest::StringSink;
using End = ag::Transfer::End;
using Reply = LoopbackServer::Reply;
using namespace std::chrono_literals;

/// The limits of a row: the stall limit and the low-speed window (the connect limit is far
/// off).
struct Limits {
    std::chrono::milliseconds stall;
    std::chrono::milliseconds window;
};

/// One program's client with a row's limits, and a function called between the slices of its
/// transfers.
class Client {
public:
    virtual ~Client() = default;
    /// Gives the final status, or throws as the client does.
    virtual int Get(const std::string& url, ag::ByteSink& sink) = 0;
    /// The client's message when the answer at `url` ends as `end`.
    virtual std::string Failure(const std::string& url, End end) const = 0;
    /// Retries from now on: up to `retries` more tries, none started once `total` has passed
    /// since the first.
    virtual void SetRetries(int retries, std::chrono::milliseconds total) = 0;
};

class CurrentClient : public Client {
public:
    CurrentClient(Limits limits, std::function<void()> between) : limits_(limits) {
        http_.SetTimeLimits(10s, limits.stall, limits.window);
        http_.SetAbortCheck([between] {
            between();
            return false;
        });
    }
    int Get(const std::string& url, ag::ByteSink& sink) override {
        http_.Get(url, sink);
        return 200;
    }
    void SetRetries(int retries, std::chrono::milliseconds total) override {
        http_.SetRetries(retries, {}, total);
    }
    std::string Failure(const std::string&, End end) const override {
        switch (end) {
        case End::Trickled:
            return "Socket Error # 28\r\nOperation timed out: less than 16384 bytes received in " +
                   std::to_string(limits_.window.count()) + " milliseconds";
        case End::HeaderLate:
            return "Socket Error # 28\r\nOperation timed out: no complete header within " +
                   std::to_string(limits_.stall.count()) + " milliseconds";
        case End::HeaderLineTooLong:
            return "Socket Error # 56\r\nheader line too long";
        default:
            return "no failure of this kind in the table";
        }
    }

protected:
    Limits limits_;
    albumgrab::HttpClient http_;
};

/// Runs `request` as the one request of a parallel run of `http`, and gives the end that its
/// `done` was told.
template <typename Http, typename Ending>
Ending AloneInParallel(Http& http, typename Http::ParallelRequest request) {
    bool asked = false;
    Ending end{};
    http.GetParallel(
        2,
        [&]() -> std::optional<typename Http::ParallelRequest> {
            if (std::exchange(asked, true))
                return std::nullopt;
            return request;
        },
        [&](int, Ending ended) { end = std::move(ended); });
    return end;
}

/// The current program's client running the request as one of a parallel run.
class ParallelClient : public CurrentClient {
public:
    using CurrentClient::CurrentClient;
    int Get(const std::string& url, ag::ByteSink& sink) override {
        if (const auto failure =
                AloneInParallel<albumgrab::HttpClient, std::exception_ptr>(http_, {url, "", &sink}))
            std::rethrow_exception(failure);
        return 200;
    }
};

class LegacyClient : public Client {
public:
    LegacyClient(Limits limits, std::function<void()> between)
        : limits_(limits), http_(std::move(between)) {
        http_.SetTimeLimits(30s, limits.stall, limits.window);
    }
    int Get(const std::string& url, ag::ByteSink& sink) override { return http_.Get(url, sink); }
    void SetRetries(int retries, std::chrono::milliseconds total) override {
        http_.SetRetries(retries, {}, total);
    }
    std::string Failure(const std::string& url, End end) const override {
        const std::string failed = "Request for " + url + " failed: ";
        switch (end) {
        case End::Trickled:
            return failed + "less than 16384 bytes received in " + Seconds(limits_.window);
        case End::HeaderLate:
            return failed + "no complete header within " + Seconds(limits_.stall);
        case End::HeaderLineTooLong:
            return failed + "header line too long";
        default:
            return "no failure of this kind in the table";
        }
    }

protected:
    static std::string Seconds(std::chrono::milliseconds limit) {
        return std::to_string(limit.count() / 1000) + " s";
    }
    Limits limits_;
    legacy::Http10Client http_;
};

/// The legacy program's client running the request as one of a parallel run.
class LegacyParallelClient : public LegacyClient {
public:
    using LegacyClient::LegacyClient;
    int Get(const std::string& url, ag::ByteSink& sink) override {
        const auto end = AloneInParallel<legacy::Http10Client, legacy::Http10Client::Outcome>(
            http_, {url, &sink});
        if (end.failure)
            std::rethrow_exception(end.failure);
        return end.status;
    }
};

struct ClientKind {
    const char* name;
    std::function<std::unique_ptr<Client>(Limits, std::function<void()>)> make;
};

using agtest::PrintTo;

/// An answer that is slow in one way and then arrives whole: a client without the rule that
/// the row is about gets it all in the end.
struct SlowCase {
    const char* name;
    std::function<void(Reply&)> shape; ///< how the server answers an 80,000-byte body
    Limits limits;
    End expected; ///< Done, or how the transfer under the client ends
};

using agtest::PrintTo;

/// Header lines of some 100 bytes each, `bytes` in all, that make a head long. (libcurl
/// hands on whole lines only: a line is a byte for the stall limit.)
std::vector<std::pair<std::string, std::string>> LongHead(std::size_t bytes) {
    std::vector<std::pair<std::string, std::string>> lines;
    for (std::size_t i = 0; i < bytes / 100; ++i)
        lines.emplace_back("X-Line-" + std::to_string(i), std::string(80, 'h'));
    return lines;
}

class ClientSlowAnswers : public ::testing::TestWithParam<std::tuple<ClientKind, SlowCase>> {
protected:
    LoopbackServer server;
};

TEST_P(ClientSlowAnswers, EndAtTheirLimitAndOnlyThen) {
    const auto& [kind, c] = GetParam();
    const std::string body(80000, 'b');
    Reply reply = Reply::Ok(body);
    c.shape(reply);
    server.Add("/slow.jpg", reply);
    const std::string url = server.Base() + "/slow.jpg";
    int pumps = 0;
    const auto client = kind.make(c.limits, [&pumps] { ++pumps; });
    StringSink sink;
    const auto start = std::chrono::steady_clock::now();
    if (c.expected == End::Done) {
        EXPECT_EQ(client->Get(url, sink), 200);
        EXPECT_EQ(sink.text, body);
    } else {
        try {
            client->Get(url, sink);
            ADD_FAILURE() << "the answer went through";
        } catch (const ag::Exception& e) {
            EXPECT_EQ(e.what(), client->Failure(url, c.expected));
        }
        EXPECT_LT(sink.text.size(), body.size());
        // Far below the server's own pace: the limit, not the server, ended it.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    }
    EXPECT_GT(pumps, 1) << "called between slices while the answer is slow";
}

const ClientKind kCurrent{"Current", [](Limits limits, std::function<void()> between) {
                              return std::unique_ptr<Client>(
                                  new CurrentClient(limits, std::move(between)));
                          }};
const ClientKind kParallel{"Parallel", [](Limits limits, std::function<void()> between) {
                               return std::unique_ptr<Client>(
                                   new ParallelClient(limits, std::move(between)));
                           }};
const ClientKind kLegacy{"Legacy", [](Limits limits, std::function<void()> between) {
                             return std::unique_ptr<Client>(
                                 new LegacyClient(limits, std::move(between)));
                         }};
const ClientKind kLegacyParallel{
    "LegacyParallel", [](Limits limits, std::function<void()> between) {
        return std::unique_ptr<Client>(new LegacyParallelClient(limits, std::move(between)));
    }};
/// Each program's client, a request alone and as one of a parallel run.
const std::vector<ClientKind> kClientsAndRuns{kCurrent, kParallel, kLegacy, kLegacyParallel};

INSTANTIATE_TEST_SUITE_P(
    Cases, ClientSlowAnswers,
    ::testing::Combine(::testing::ValuesIn(kClientsAndRuns),
                       ::testing::Values(
                           // 4 bytes a second, for 5 s.
                           SlowCase{"BodyByteByByte",
                                    [](Reply& r) {
                                        r.trickleEvery = 250ms;
                                        r.trickleBytes = 20;
                                    },
                                    {30s, 1s},
                                    End::Trickled},
                           // 800 bytes a second: short of the
                           // minimum.
                           SlowCase{"ShortOfTheMinimum",
                                    [](Reply& r) {
                                        r.trickleEvery = 250ms;
                                        r.trickleStep = 200;
                                        r.trickleBytes = 4000;
                                    },
                                    {30s, 1s},
                                    End::Trickled},
                           // 24,000 bytes a second for 2.5 s, longer
                           // than the window: the pace holds.
                           SlowCase{"SteadyPaceAboveTheMinimum",
                                    [](Reply& r) {
                                        r.trickleEvery = 250ms;
                                        r.trickleStep = 6000;
                                        r.trickleBytes = 60000;
                                    },
                                    {30s, 1s},
                                    End::Done},
                           // 20 bytes a second against a window of
                           // 60 s, scaled to a window of 1 s: 1200
                           // bytes a second, for 50 s. More than 1
                           // KiB a window, less than 16 KiB.
                           SlowCase{"BodyAtTwentyBytesASecondOfAMinute",
                                    [](Reply& r) {
                                        r.trickleEvery = 50ms;
                                        r.trickleStep = 60;
                                        r.trickleBytes = 60000;
                                    },
                                    {30s, 1s},
                                    End::Trickled},
                           // The head alone takes some 10 s at 4
                           // bytes a second, a line every 5 s or so.
                           SlowCase{"HeadByteByByte",
                                    [](Reply& r) {
                                        r.trickleEvery = 250ms;
                                        r.trickleHead = true;
                                    },
                                    {6s, 1s},
                                    End::HeaderLate},
                           // 20 bytes a second against a stall limit
                           // and a window of 60 s, scaled to 1 s and
                           // 2 s: a head of 30,000 bytes at 600
                           // bytes a second, for 50 s. A line far
                           // more often than the stall limit, more
                           // than 1 KiB a window.
                           SlowCase{"HeadAtTwentyBytesASecondOfAMinute",
                                    [](Reply& r) {
                                        r.headers = LongHead(30000);
                                        r.trickleEvery = 50ms;
                                        r.trickleStep = 30;
                                        r.trickleHead = true;
                                    },
                                    {1s, 2s},
                                    End::HeaderLate},
                           // "102 Processing" every 20 ms for 50 s,
                           // then the answer.
                           SlowCase{"EndlessInterimAnswers",
                                    [](Reply& r) {
                                        r.interimAnswers = 2500;
                                        r.interimEvery = 20ms;
                                    },
                                    {1s, 1s},
                                    End::HeaderLate},
                           SlowCase{
                               "FewInterimAnswers",
                               [](Reply& r) {
                                   r.interimAnswers = 5;
                                   r.interimEvery = 100ms;
                               },
                               {2s, 1s},
                               End::Done})),
    agtest::CaseName<ClientSlowAnswers::ParamType>);

class ClientHeaderLine : public ::testing::TestWithParam<ClientKind> {
protected:
    LoopbackServer server;
};

// libcurl takes a header line of up to 100 KiB, and says "Out of memory" past that.
TEST_P(ClientHeaderLine, OfAMebibyteIsTooLong) {
    Reply reply = Reply::Ok("ok");
    reply.headers.emplace_back("X-Long", std::string(1024 * 1024, 'h'));
    server.Add("/long.jpg", reply);
    const std::string url = server.Base() + "/long.jpg";
    const auto client = GetParam().make({30s, 60s}, [] {});
    StringSink sink;
    try {
        client->Get(url, sink);
        ADD_FAILURE() << "the answer went through";
    } catch (const ag::Exception& e) {
        EXPECT_EQ(e.what(), client->Failure(url, End::HeaderLineTooLong));
    }
    EXPECT_EQ(sink.text, "");
}

INSTANTIATE_TEST_SUITE_P(Clients, ClientHeaderLine, ::testing::ValuesIn(kClientsAndRuns),
                         agtest::CaseName<ClientHeaderLine::ParamType>);

// --- A sink holds one try's body ------------------------------------------------------------

class ClientSinkPerTry : public ::testing::TestWithParam<ClientKind> {};

// What the sink held before, and the body of a try that failed, are gone once a try succeeds.
TEST_P(ClientSinkPerTry, HoldsTheBodyOfTheLastTryAlone) {
    agtest::ScriptedServer site;
    Reply unavailable = Reply::Status(503, "Service Unavailable", "busy");
    unavailable.headers.emplace_back("Retry-After", "0");
    site.Script("/photo.jpg", {unavailable, Reply::Ok("photo")});
    const auto client = GetParam().make({30s, 60s}, [] {});
    client->SetRetries(1, 10s);
    StringSink sink;
    sink.text = "left from before";
    EXPECT_EQ(client->Get(site.Base() + "/photo.jpg", sink), 200);
    EXPECT_EQ(sink.text, "photo");
    EXPECT_EQ(site.Server().TimesRequested("/photo.jpg"), 2);
}

INSTANTIATE_TEST_SUITE_P(Clients, ClientSinkPerTry, ::testing::ValuesIn(kClientsAndRuns),
                         agtest::CaseName<ClientSinkPerTry::ParamType>);

// --- A sink that fails ----------------------------------------------------------------------

class ClientSinkFailure : public ::testing::TestWithParam<ClientKind> {};

// The sink's own failure ends the request and goes on as it is; the client serves the next
// request, and the same address again, whole.
TEST_P(ClientSinkFailure, GoesOnAsItselfAndTheClientServesTheNext) {
    LoopbackServer server;
    server.Add("/photo.jpg", Reply::Ok(std::string(100000, 'p')));
    server.Add("/b", Reply::Ok("b"));
    const auto client = GetParam().make({30s, 60s}, [] {});
    agtest::FailingSink failing;
    try {
        client->Get(server.Base() + "/photo.jpg", failing);
        FAIL() << "no failure";
    } catch (const ag::EWriteError& e) {
        EXPECT_STREQ(e.what(), "Cannot write: full");
    }
    StringSink next;
    EXPECT_EQ(client->Get(server.Base() + "/b", next), 200) << "the client is usable again";
    EXPECT_EQ(next.text, "b");
    StringSink again;
    EXPECT_EQ(client->Get(server.Base() + "/photo.jpg", again), 200);
    EXPECT_EQ(again.text, std::string(100000, 'p'));
}

INSTANTIATE_TEST_SUITE_P(Clients, ClientSinkFailure, ::testing::ValuesIn(kClientsAndRuns),
                         agtest::CaseName<ClientSinkFailure::ParamType>);

// --- Addresses without a host ---------------------------------------------------------------

class ClientPathOnly : public ::testing::TestWithParam<ClientKind> {};

// An address that is a path alone goes to the host of the request before it.
TEST_P(ClientPathOnly, AddressGoesToThePreviousHost) {
    LoopbackServer server;
    LoopbackServer other;
    LoopbackServer untouched;
    server.SetFallback([](const LoopbackServer::Request&) { return Reply::Ok("a"); });
    other.SetFallback([](const LoopbackServer::Request&) { return Reply::Ok("b"); });
    const auto client = GetParam().make({30s, 60s}, [] {});
    StringSink sink;
    EXPECT_EQ(client->Get(other.Base() + "/elsewhere", sink), 200);
    EXPECT_EQ(client->Get(server.Base() + "/first", sink), 200);
    EXPECT_EQ(client->Get("/second", sink), 200);
    EXPECT_EQ(sink.text, "a") << "from the host before";
    EXPECT_EQ(other.Targets(), (std::vector<std::string>{"/elsewhere"}));
    EXPECT_EQ(server.Targets(), (std::vector<std::string>{"/first", "/second"}));
    EXPECT_TRUE(untouched.Requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Clients, ClientPathOnly, ::testing::ValuesIn(kClientsAndRuns),
                         agtest::CaseName<ClientPathOnly::ParamType>);

// --- Retries have a total --------------------------------------------------------------------

/// A request that fails every try (503, a retry asked for after 1 s), with `retries` retries
/// and a total of `total`.
struct RetryTotalCase {
    const char* name;
    int retries;
    std::chrono::milliseconds total;
    int tries; ///< the tries made
};

using agtest::PrintTo;

class ClientRetryTotal : public ::testing::TestWithParam<std::tuple<ClientKind, RetryTotalCase>> {
protected:
    LoopbackServer server;
};

TEST_P(ClientRetryTotal, NoTryStartsPastTheTotalAndTheLastFailureStands) {
    const auto& [kind, c] = GetParam();
    Reply unavailable = Reply::Status(503, "Service Unavailable", "busy");
    unavailable.headers.emplace_back("Retry-After", "1");
    server.Add("/busy.jpg", unavailable);
    const std::string url = server.Base() + "/busy.jpg";
    const auto client = kind.make({30s, 60s}, [] {});
    client->SetRetries(c.retries, c.total);
    StringSink sink;
    try {
        const int status = client->Get(url, sink);
        // The legacy client gives a failed status back, as it stands.
        EXPECT_EQ(status, 503);
    } catch (const ag::Exception& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("503"), std::string::npos) << what;
        EXPECT_TRUE(what.ends_with("(попыток: " + std::to_string(c.tries) + ")")) << what;
    }
    EXPECT_EQ(server.TimesRequested("/busy.jpg"), c.tries);
    EXPECT_EQ(sink.text, "busy") << "the last try's answer, once";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClientRetryTotal,
    ::testing::Combine(::testing::ValuesIn(kClientsAndRuns),
                       ::testing::Values(
                           // Tries at 0 s and 1 s; the next would start at 2 s.
                           RetryTotalCase{"TotalCutsTheRetries", 5, 1500ms, 2},
                           // Tries at 0 s, 1 s and 2 s, all within the total.
                           RetryTotalCase{"RetriesWithinTheTotal", 2, 10s, 3})),
    agtest::CaseName<ClientRetryTotal::ParamType>);

} // namespace
