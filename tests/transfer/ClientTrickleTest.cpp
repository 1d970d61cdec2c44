// Both programs' clients over the transfer engine: the low-speed rule as each one reports it.

#include "albumgrab-legacy/BodyFileHttp.h"
#include "albumgrab/HttpClient.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/StringSink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <tuple>

namespace {

using agtest::LoopbackServer;
using agtest::StringSink;
using Reply = LoopbackServer::Reply;
using namespace std::chrono_literals;

/// One program's client, with a low-speed window of 1 s and the stall limit far off, and a
/// function called between the slices of its transfers.
class Client {
public:
    virtual ~Client() = default;
    /// Gives the final status, or throws as the client does.
    virtual int Get(const std::string& url, ag::ByteSink& sink) = 0;
    /// The client's message for a trickle at `url`.
    virtual std::string TrickleFailure(const std::string& url) const = 0;
};

class CurrentClient : public Client {
public:
    explicit CurrentClient(std::function<void()> between) {
        http_.SetTimeLimits(10s, 30s, 1s);
        http_.SetAbortCheck([between] {
            between();
            return false;
        });
    }
    int Get(const std::string& url, ag::ByteSink& sink) override {
        http_.Get(url, sink);
        return 200;
    }
    std::string TrickleFailure(const std::string&) const override {
        return "Socket Error # 28\r\nOperation timed out: less than 1024 bytes received in 1000 "
               "milliseconds";
    }

private:
    albumgrab::HttpClient http_;
};

class LegacyClient : public Client {
public:
    explicit LegacyClient(std::function<void()> between) : http_(std::move(between)) {
        http_.SetTimeLimits(30s, 30s, 1s);
    }
    int Get(const std::string& url, ag::ByteSink& sink) override { return http_.Get(url, sink); }
    std::string TrickleFailure(const std::string& url) const override {
        return "Request for " + url + " failed: less than 1024 bytes received in 1 s";
    }

private:
    legacy::BodyFileHttp http_;
};

struct ClientKind {
    const char* name;
    std::function<std::unique_ptr<Client>(std::function<void()>)> make;
};

/// An answer that trickles for a few seconds and then arrives whole: a client without the
/// low-speed rule gets it all in the end.
struct TrickleCase {
    const char* name;
    bool head;           ///< the head trickles too
    std::size_t step;    ///< bytes a step
    std::uint64_t bytes; ///< body bytes that trickle
    bool fails;          ///< under a window of 1 s
};

class ClientTrickleTest : public ::testing::TestWithParam<std::tuple<ClientKind, TrickleCase>> {
protected:
    LoopbackServer server;
};

TEST_P(ClientTrickleTest, FewerThanAKibibyteInTheWindowFailsLikeAStall) {
    const auto& [kind, c] = GetParam();
    const std::string body(8000, 'b');
    Reply reply = Reply::Ok(body);
    reply.trickleEvery = 250ms;
    reply.trickleHead = c.head;
    reply.trickleStep = c.step;
    reply.trickleBytes = c.bytes;
    server.Add("/slow.jpg", reply);
    const std::string url = server.Base() + "/slow.jpg";
    int pumps = 0;
    const auto client = kind.make([&pumps] { ++pumps; });
    StringSink sink;
    if (!c.fails) {
        EXPECT_EQ(client->Get(url, sink), 200);
        EXPECT_EQ(sink.text, body);
    } else {
        try {
            client->Get(url, sink);
            ADD_FAILURE() << "the trickle went through";
        } catch (const ag::Exception& e) {
            EXPECT_EQ(e.what(), client->TrickleFailure(url));
        }
        EXPECT_LT(sink.text.size(), body.size());
    }
    EXPECT_GT(pumps, 1) << "called between slices while the answer trickles";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClientTrickleTest,
    ::testing::Combine(::testing::Values(ClientKind{"Current",
                                                    [](std::function<void()> between) {
                                                        return std::unique_ptr<Client>(
                                                            new CurrentClient(std::move(between)));
                                                    }},
                                         ClientKind{"Legacy",
                                                    [](std::function<void()> between) {
                                                        return std::unique_ptr<Client>(
                                                            new LegacyClient(std::move(between)));
                                                    }}),
                       ::testing::Values(
                           // 4 bytes a second, for 5 s.
                           TrickleCase{"BodyByteByByte", false, 1, 20, true},
                           // The head alone takes some 10 s at this pace.
                           TrickleCase{"HeadByteByByte", true, 1, 0, true},
                           // 800 bytes a second: short of the minimum.
                           TrickleCase{"ShortOfTheMinimum", false, 200, 4000, true},
                           // 2400 bytes a second for 2.5 s, longer than the window: the pace holds.
                           TrickleCase{"SteadyPaceAboveTheMinimum", false, 600, 6000, false})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

} // namespace
