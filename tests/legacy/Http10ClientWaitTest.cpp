// The legacy component while it waits: its pump, its time limits; and the addresses it takes.

#include "albumgrab-legacy/HttpAddress.h"
#include "tests/legacy/Http10ClientFixture.h"
#include "tests/support/FullListener.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using agtest::LoopbackServer;
using Reply = LoopbackServer::Reply;
using namespace std::chrono_literals;
using agtest::ReadFile;
using legacytest::Http10ClientTest;

// --- Pumping and time limits ------------------------------------------------------------

TEST_F(Http10ClientTest, PumpsWhileItWaits) {
    Reply slow = Reply::Ok("late");
    slow.stall = 300ms;
    server.Add("/slow", slow);
    int pumps = 0;
    http.SetPump([&] { ++pumps; });
    EXPECT_EQ(http.Get(server.Base() + "/slow"), 200);
    EXPECT_GT(pumps, 1);
    EXPECT_EQ(ReadFile(http.Body), "late");
}

struct Abort {};

TEST_F(Http10ClientTest, ExceptionFromThePumpAbandonsTheRequest) {
    Reply slow = Reply::Ok("late");
    slow.stall = 2s;
    server.Add("/slow", slow);
    http.SetPump([] { throw Abort{}; });
    EXPECT_THROW(http.Get(server.Base() + "/slow"), Abort);

    http.SetPump({});
    server.Add("/next", Reply::Ok("next"));
    EXPECT_EQ(http.Get(server.Base() + "/next"), 200) << "the component is usable again";
    EXPECT_EQ(ReadFile(http.Body), "next");
}

TEST_F(Http10ClientTest, StartingARequestFromItsOwnPumpIsRefused) {
    Reply slow = Reply::Ok("late");
    slow.stall = 300ms;
    server.Add("/slow", slow);
    bool refused = false;
    http.SetPump([&] {
        try {
            http.Get(server.Base() + "/slow"); // into the very file being written
        } catch (const legacy::EHttpRequestError&) {
            refused = true;
        }
    });
    EXPECT_EQ(http.Get(server.Base() + "/slow"), 200);
    EXPECT_TRUE(refused);
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(ReadFile(http.Body), "late");
}

// A request that stalls fails at the limit in both programs (tests/transfer).

TEST_F(Http10ClientTest, TimeInThePumpDoesNotCountAsAStall) {
    // A modal box open in the pump for longer than the stall limit holds the request; the
    // request goes on afterwards.
    Reply reply = Reply::Ok("after the box");
    reply.stall = 100ms;
    server.Add("/photo", reply);
    http.SetTimeLimits(30s, 1s);
    bool boxShown = false;
    http.SetPump([&] {
        if (!boxShown) {
            boxShown = true;
            std::this_thread::sleep_for(1500ms);
        }
    });
    EXPECT_EQ(http.Get(server.Base() + "/photo"), 200);
    EXPECT_EQ(ReadFile(http.Body), "after the box");
}

TEST_F(Http10ClientTest, TimeInThePumpDoesNotCountAsATrickle) {
    // The head arrives at once; a box opens in the pump once the request has run 200 ms and
    // stays open 1.5 s; the body comes 2 s after the head, 0.3 s after the box closed.
    // Counting the box, the window of 1 s would have passed with a few bytes only.
    Reply reply = Reply::Ok(std::string(3000, 'b'));
    reply.stall = 2s;
    server.Add("/photo", reply);
    http.SetTimeLimits(30s, 30s, 1s);
    const auto start = std::chrono::steady_clock::now();
    bool boxShown = false;
    http.SetPump([&] {
        if (!boxShown && std::chrono::steady_clock::now() - start >= 200ms) {
            boxShown = true;
            std::this_thread::sleep_for(1500ms);
        }
    });
    EXPECT_EQ(http.Get(server.Base() + "/photo"), 200);
    EXPECT_TRUE(boxShown);
    EXPECT_EQ(ReadFile(http.Body), std::string(3000, 'b'));
}

TEST_F(Http10ClientTest, ConnectPastTheLimitFails) {
    const agtest::FullListener listener;

    http.SetTimeLimits(300ms, 60s);
    try {
        http.Get("http://127.0.0.1:" + std::to_string(listener.Port()) + "/a");
        ADD_FAILURE() << "the connection must time out";
    } catch (const legacy::EHttpRequestError& e) {
        EXPECT_NE(std::string(e.what()).find("connection timed out"), std::string::npos)
            << e.what();
    }
}

// --- Addresses --------------------------------------------------------------------------

TEST(HttpAddress, KeepsTheHostAsNamedAndThePathAsGiven) {
    const auto a = legacy::ParseHttpAddress("http://Photo.Example:8080/x/y?z=1#f", "");
    EXPECT_EQ(a.authority, "Photo.Example:8080");
    EXPECT_EQ(a.target, "/x/y?z=1");
    EXPECT_EQ(a.url, "http://Photo.Example:8080/x/y?z=1");

    const auto b = legacy::ParseHttpAddress("/only/path", "previous.example");
    EXPECT_EQ(b.authority, "previous.example");
    EXPECT_EQ(b.url, "http://previous.example/only/path");
}

} // namespace
