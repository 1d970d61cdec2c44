/*
 * Runs real libcurl transfers through the transfer loop against servers on the loopback address
 * and checks how each one ends, what reaches its sink and which bytes the server saw. A transfer
 * is either driven to its end by Run, or registered with Start and advanced by Next or by a wait
 * for another socket, together with the others in the loop. The loop calls a hook while it waits;
 * several tests use it to block, throw or re-enter the loop. Connections belong to the loop and
 * outlive single transfers, which the tests confirm by counting them.
 */
#include "common/transfer/TransferLoop.h"

#include "common/core/Exceptions.h"
#include "common/transfer/EasyHandle.h"
#include "common/transfer/HeaderList.h"
#include "tests/support/CaseName.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/FullListener.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/StringSink.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using agtest::LoopbackServer;
using agtest::StringSink;
using End = ag::Transfer::End;
using Framing = LoopbackServer::Framing;
using Reply = LoopbackServer::Reply;
using namespace std::chrono_literals;

/// One GET set up as a client sets it up: the address and HTTP/1.1, nothing else of its own.
struct Get {
    // A null `into` selects the object's own sink; a test passes another one to make writing fail.
    // That sink must outlive this object.
    explicit Get(const std::string& url, ag::TransferLimits limits = {},
                 ag::ByteSink* into = nullptr)
        : transfer(easy, into != nullptr ? *into : sink, limits) {
        curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy.get(), CURLOPT_HTTP_VERSION,
                         static_cast<long>(CURL_HTTP_VERSION_1_1));
    }
    // The order matters: members are built from top to bottom, and the transfer's constructor is
    // given the handle and the sink, so both have to exist before it. They are destroyed in
    // reverse, the transfer first.
    ag::EasyHandle easy;
    StringSink sink;
    ag::Transfer transfer;
};

// Each test gets a new server and a new loop, so connection counts and recorded requests start
// from nothing. The loop is declared last and so is destroyed first, while the server still
// exists.
class TransferLoopTest : public ::testing::Test {
protected:
    LoopbackServer server;
    ag::TransferLoop loop;
};

// --- Limits ---------------------------------------------------------------------------------

struct LimitCase {
    const char* name;
    std::function<void(Reply&)> shape; ///< how the server answers an 80,000-byte body
    ag::TransferLimits limits;
    /// The hook holds the loop this long, once, after the transfer has run `holdAfter` (a
    /// modal box opened from the window's pump).
    std::chrono::milliseconds hold{0};
    // Measured from just before the transfer is set up. The cases use 200 ms, enough for the head
    // to arrive or begin to arrive before the hold starts.
    std::chrono::milliseconds holdAfter{0};
    End expected;
};

using agtest::PrintTo;

class LimitTest : public TransferLoopTest, public ::testing::WithParamInterface<LimitCase> {};

// The body size and the sink tell a finished transfer from a cut one: a case that expects Done
// must deliver all 80,000 bytes, the others must stop short of that.
TEST_P(LimitTest, EndsATransferPastItsLimitAndOnlyThen) {
    const LimitCase& c = GetParam();
    const std::string body(80000, 'b');
    Reply reply = Reply::Ok(body);
    c.shape(reply);
    server.Add("/photo.jpg", reply);
    const auto start = std::chrono::steady_clock::now();
    bool held = false;
    int hooks = 0;
    // The loop runs its hook on its own thread, so sleeping here stops the loop from reading as
    // well. `held` keeps it to one hold; a repeated one would stretch the transfer without end.
    loop.SetHook([&] {
        ++hooks;
        if (c.hold > 0ms && !held && std::chrono::steady_clock::now() - start >= c.holdAfter) {
            held = true;
            std::this_thread::sleep_for(c.hold);
        }
    });
    Get get(server.Base() + "/photo.jpg", c.limits);
    EXPECT_EQ(loop.Run(get.transfer), c.expected);
    // A transfer that was ended by a limit must leave the loop just like a finished one.
    EXPECT_EQ(loop.Running(), 0u);
    EXPECT_GT(hooks, 1) << "the hook runs while the transfer waits";
    if (c.hold > 0ms) {
        // Without this a hold case could pass merely because the transfer ended before the hold
        // began.
        EXPECT_TRUE(held);
    }
    if (c.expected == End::Done) {
        EXPECT_EQ(get.sink.text, body);
        EXPECT_EQ(get.transfer.Status().code, 200);
    } else {
        EXPECT_LT(get.sink.text.size(), body.size());
        // Far below the server's own delays: the limit, not the server, ended it.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    }
}

// Fixes the connect limit at 10 s, so that on the loopback address only the other two limits
// matter. `stall` bounds the time without a byte and the time for the whole header; `window` is
// the span over which the pace is measured.
ag::TransferLimits Limits(std::chrono::milliseconds stall, std::chrono::milliseconds window) {
    return {10s, stall, window};
}

/// Header lines of some 100 bytes each, `bytes` in all, that make a head long. (libcurl
/// hands on whole lines only: a line is a byte for the stall limit.)
std::vector<std::pair<std::string, std::string>> LongHead(std::size_t bytes) {
    std::vector<std::pair<std::string, std::string>> lines;
    // Numbering keeps the names distinct. 30,000 bytes give 300 lines of 92 to 94 bytes: 80 of
    // value, 8 to 10 of name, and 4 for the colon, the space and the line end.
    for (std::size_t i = 0; i < bytes / 100; ++i)
        lines.emplace_back("X-Line-" + std::to_string(i), std::string(80, 'h'));
    return lines;
}

// Each case sets the limit it is not about far out of reach: stall cases have a window of 60 s,
// pace cases a stall limit of 30 s. The expected end therefore names the one limit that can have
// fired. Cases that expect Done stay just inside a limit, to show that it does not fire early.
INSTANTIATE_TEST_SUITE_P(
    Cases, LimitTest,
    ::testing::Values(LimitCase{"StallBeforeHead", [](Reply& r) { r.headStall = 120s; },
                                Limits(400ms, 60s), 0ms, 0ms, End::Stalled},
                      LimitCase{"StallBeforeBody", [](Reply& r) { r.stall = 120s; },
                                Limits(400ms, 60s), 0ms, 0ms, End::Stalled},
                      LimitCase{"PauseShorterThanTheStallLimit", [](Reply& r) { r.stall = 100ms; },
                                Limits(1s, 60s), 0ms, 0ms, End::Done},
                      // 4 bytes a second, for 5 s.
                      LimitCase{"BodyTricklesByteByByte",
                                [](Reply& r) {
                                    // A byte every 250 ms is never a stall under the limit of 30
                                    // s, so only the pace over the window of 1 s can end this.
                                    r.trickleEvery = 250ms;
                                    r.trickleBytes = 20;
                                },
                                Limits(30s, 1s), 0ms, 0ms, End::Trickled},
                      // 1200 bytes a second for 50 s: above 1 KiB, below 16 KiB a window.
                      LimitCase{"BodyAboveOneKibibyteAWindowBelowSixteen",
                                [](Reply& r) {
                                    r.trickleEvery = 50ms;
                                    r.trickleStep = 60;
                                    r.trickleBytes = 60000;
                                },
                                Limits(30s, 1s), 0ms, 0ms, End::Trickled},
                      // The head alone takes some 10 s at this pace, a line every 5 s or so;
                      // the header must be whole within the stall limit, whatever the window.
                      LimitCase{"HeadTricklesByteByByte",
                                [](Reply& r) {
                                    // The window of 1 s passes several times before the 6 s are
                                    // over, yet the end must be HeaderLate: the pace is not held
                                    // against a head that is still arriving.
                                    r.trickleEvery = 250ms;
                                    r.trickleHead = true;
                                },
                                Limits(6s, 1s), 0ms, 0ms, End::HeaderLate},
                      // 600 bytes a second for 50 s: a line far more often than the stall limit,
                      // and more than 1 KiB in every window.
                      LimitCase{"HeadOfManyLinesAtSixHundredBytesASecond",
                                [](Reply& r) {
                                    // At 30 bytes every 50 ms a line is complete about every 160
                                    // ms, and a window of 2 s sees some 1200 bytes. Neither
                                    // silence nor a low pace can explain the end, only the 1 s
                                    // allowed for the whole header.
                                    r.headers = LongHead(30000);
                                    r.trickleEvery = 50ms;
                                    r.trickleStep = 30;
                                    r.trickleHead = true;
                                },
                                Limits(1s, 2s), 0ms, 0ms, End::HeaderLate},
                      // An interim answer every 20 ms for 50 s: no final header.
                      LimitCase{"EndlessInterimAnswers",
                                [](Reply& r) {
                                    // Each interim answer is a complete header in itself, so this
                                    // shows that one of them does not restart the time allowed for
                                    // the final header.
                                    r.interimAnswers = 2500;
                                    r.interimEvery = 20ms;
                                },
                                Limits(1s, 1s), 0ms, 0ms, End::HeaderLate},
                      LimitCase{"InterimAnswersWithinTheStallLimit",
                                [](Reply& r) {
                                    // Five answers 100 ms apart take about 0.5 s, well within the
                                    // 2 s, so the final answer must still be accepted.
                                    r.interimAnswers = 5;
                                    r.interimEvery = 100ms;
                                },
                                Limits(2s, 1s), 0ms, 0ms, End::Done},
                      // 800 bytes a second: short of the minimum.
                      LimitCase{"ShortOfTheMinimum",
                                [](Reply& r) {
                                    r.trickleEvery = 250ms;
                                    r.trickleStep = 200;
                                    r.trickleBytes = 4000;
                                },
                                Limits(30s, 1s), 0ms, 0ms, End::Trickled},
                      // 24,000 bytes a second for 2.5 s, longer than the window: the pace holds.
                      LimitCase{"SteadyPaceAboveTheMinimum",
                                [](Reply& r) {
                                    // A window of 1 s receives about 24,000 bytes, above the 16
                                    // KiB (16,384) that a window has to bring.
                                    r.trickleEvery = 250ms;
                                    r.trickleStep = 6000;
                                    r.trickleBytes = 60000;
                                },
                                Limits(30s, 1s), 0ms, 0ms, End::Done},
                      // The head arrives at once, the body 2 s later, 0.3 s after a hold of 1.5 s:
                      // counting the hold, 1.7 s would pass without a byte.
                      LimitCase{"HookTimeIsNoStall", [](Reply& r) { r.stall = 2s; },
                                Limits(1s, 60s), 1500ms, 200ms, End::Done},
                      // The head arrives at once, the body 2 s later, 0.3 s after a hold of 1.5 s:
                      // counting the hold, the window of 1 s would pass with a few bytes only.
                      LimitCase{"HookTimeIsNoTrickle", [](Reply& r) { r.stall = 2s; },
                                Limits(30s, 1s), 1500ms, 200ms, End::Done},
                      // The head trickles for 2 s, 1.5 s of it in a hold: counting the hold, the
                      // header would not be whole within the stall limit of 1 s.
                      LimitCase{"HookTimeIsNoLateHeader",
                                [](Reply& r) {
                                    // 40 lines at 40 bytes every 20 ms, or 2000 bytes a second.
                                    // During the hold the server goes on sending, so the rest of
                                    // the head is soon read once the hook returns.
                                    r.headers = LongHead(4000);
                                    r.trickleEvery = 20ms;
                                    r.trickleStep = 40;
                                    r.trickleHead = true;
                                },
                                Limits(1s, 60s), 1500ms, 200ms, End::Done}),
    agtest::CaseName<LimitTest::ParamType>);

// The connection is meant to stay unanswered, so the connect limit of 300 ms has to end it; the
// other two limits are 60 s and would break the bound of 30 s below.
TEST_F(TransferLoopTest, ConnectPastItsLimitEnds) {
    const agtest::FullListener listener;

    Get get("http://127.0.0.1:" + std::to_string(listener.Port()) + "/a", {300ms, 60s, 60s});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(loop.Run(get.transfer), End::ConnectTimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

// --- Failures -------------------------------------------------------------------------------

TEST_F(TransferLoopTest, RefusedConnectionFailsWithTheSystemsNumber) {
    Get get("http://127.0.0.1:" + std::to_string(agtest::ClosedPort()) + "/a");
    EXPECT_EQ(loop.Run(get.transfer), End::Failed);
    EXPECT_EQ(get.transfer.CurlCode(), CURLE_COULDNT_CONNECT);
    // The system's own number is kept next to the libcurl code, which by itself says only that
    // connecting failed, not why.
    EXPECT_EQ(get.transfer.OsErrno(), ECONNREFUSED);
    EXPECT_NE(get.transfer.ErrorText(), "");
}

// Both transfers go through the same loop, so any error state kept there from the first would show
// up in the second.
TEST_F(TransferLoopTest, DroppedBodyFailsAndTheNextTransferDoesNotInheritTheFailure) {
    Reply dropped = Reply::Ok(std::string(5000, 'x'));
    dropped.dropAfter = 1000;
    server.Add("/dropped", dropped);
    server.Add("/whole", Reply::Ok("whole"));
    Get first(server.Base() + "/dropped");
    EXPECT_EQ(loop.Run(first.transfer), End::Failed);
    EXPECT_NE(first.transfer.CurlCode(), CURLE_OK);
    // What arrived before the break has already gone to the sink and stays there; the loop does
    // not take it back. A caller that tries again has to deal with those 1000 bytes.
    EXPECT_EQ(first.sink.text, std::string(1000, 'x'));

    Get second(server.Base() + "/whole");
    EXPECT_EQ(loop.Run(second.transfer), End::Done);
    EXPECT_EQ(second.transfer.CurlCode(), CURLE_OK);
    EXPECT_EQ(second.transfer.OsErrno(), 0);
    EXPECT_EQ(second.sink.text, "whole");
}

// libcurl takes a header line of up to 100 KiB and says "Out of memory" past that.
TEST_F(TransferLoopTest, HeaderLineOfAMebibyteIsTooLong) {
    Reply reply = Reply::Ok("ok");
    reply.headers.emplace_back("X-Long", std::string(1024 * 1024, 'h'));
    server.Add("/long", reply);
    Get get(server.Base() + "/long");
    // The overlong line gets an end of its own instead of the general Failed, so a caller can tell
    // it from a real lack of memory.
    EXPECT_EQ(loop.Run(get.transfer), End::HeaderLineTooLong);
    EXPECT_EQ(get.sink.text, "");
}

// The sink's exception is thrown while libcurl is delivering data, and Run throws it on to its
// caller with type and message intact. The loop must remain usable afterwards, which the second
// transfer shows.
TEST_F(TransferLoopTest, SinkFailureEndsTheTransferAndGoesOnAsItself) {
    server.Add("/photo.jpg", Reply::Ok(std::string(100000, 'p')));
    agtest::FailingSink failing;
    Get broken(server.Base() + "/photo.jpg", {}, &failing);
    try {
        loop.Run(broken.transfer);
        FAIL() << "no failure";
    } catch (const ag::EWriteError& e) {
        EXPECT_STREQ(e.what(), "Cannot write: full");
    }
    // The end is recorded even though Run left by an exception and returned nothing.
    EXPECT_EQ(broken.transfer.Ended(), End::SinkFailed);

    Get next(server.Base() + "/photo.jpg");
    EXPECT_EQ(loop.Run(next.transfer), End::Done);
    EXPECT_EQ(next.sink.text, std::string(100000, 'p'));
}

// With several transfers in the loop, Next does not throw when one sink fails, since that would
// interrupt the others. The failure is stored in its own transfer, and the caller asks for it with
// RethrowSinkFailure, which does nothing for a transfer whose sink did not fail.
TEST_F(TransferLoopTest, SinkFailureOfOneParallelTransferLeavesTheOthers) {
    server.Add("/a.jpg", Reply::Ok(std::string(300000, 'a')));
    server.Add("/b.jpg", Reply::Ok(std::string(300000, 'b')));
    agtest::FailingSink failing;
    Get broken(server.Base() + "/a.jpg", {}, &failing);
    Get whole(server.Base() + "/b.jpg");
    loop.Start(broken.transfer);
    loop.Start(whole.transfer);
    // Running counts the transfers that have not ended yet, so this drives both to their ends,
    // whichever comes first.
    while (loop.Running() > 0)
        loop.Next();
    EXPECT_EQ(broken.transfer.Ended(), End::SinkFailed);
    EXPECT_THROW(broken.transfer.RethrowSinkFailure(), ag::EWriteError);
    EXPECT_EQ(whole.transfer.Ended(), End::Done);
    EXPECT_EQ(whole.sink.text, std::string(300000, 'b'));
    EXPECT_NO_THROW(whole.transfer.RethrowSinkFailure());
}

// --- The hook -------------------------------------------------------------------------------

struct Stop {};

// An exception from the hook leaves Run, and on the way the loop drops all its transfers,
// including one that was only registered with Start. Both replies stall for 120 s, so neither
// transfer can end by itself before the fifth call.
TEST_F(TransferLoopTest, HookThatThrowsAbandonsEveryTransferAndTheLoopGoesOn) {
    Reply slow = Reply::Ok("never sent");
    slow.headStall = 120s;
    server.Add("/slow1", slow);
    server.Add("/slow2", slow);
    server.Add("/page", Reply::Ok("page"));
    int calls = 0;
    loop.SetHook([&calls] {
        if (++calls >= 5)
            throw Stop{};
    });
    Get first(server.Base() + "/slow1");
    Get second(server.Base() + "/slow2");
    // Start only registers the transfer; it is the Run of the first one below that drives both.
    loop.Start(second.transfer);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(loop.Run(first.transfer), Stop);
    // Exactly five: the hook is not called again while the transfers are being dropped.
    EXPECT_EQ(calls, 5);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    EXPECT_EQ(loop.Running(), 0u);
    EXPECT_EQ(first.transfer.Ended(), End::Abandoned);
    EXPECT_EQ(second.transfer.Ended(), End::Abandoned);

    // The hook has to go before the loop is used again: `calls` is already 5, so the next call
    // would throw at once.
    loop.SetHook({});
    Get next(server.Base() + "/page");
    EXPECT_EQ(loop.Run(next.transfer), End::Done);
    EXPECT_EQ(next.sink.text, "page");
    // An abandoned transfer may be run again, as a new one.
    const std::string page = server.Base() + "/page";
    // The handle still holds the address of the stalled reply. Nothing of that reply's body ever
    // arrived, so the sink is empty and must hold just "page" after the second run.
    curl_easy_setopt(first.easy.get(), CURLOPT_URL, page.c_str());
    EXPECT_EQ(loop.Run(first.transfer), End::Done);
    EXPECT_EQ(first.transfer.Status().code, 200);
    EXPECT_EQ(first.sink.text, "page");
}

// Calling Run from within the hook would re-enter a loop that is already at work, so it is refused
// with a logic_error. The refusal comes before anything is sent: the server sees the outer request
// alone.
TEST_F(TransferLoopTest, HookCannotDriveTheLoop) {
    Reply slow = Reply::Ok("late");
    // The pause keeps the outer transfer waiting long enough for the hook to be called.
    slow.stall = 200ms;
    server.Add("/slow", slow);
    server.Add("/other", Reply::Ok("other"));
    bool refused = false;
    // Declared before the hook is set, because the hook captures it by reference.
    Get inner(server.Base() + "/other");
    loop.SetHook([&] {
        try {
            loop.Run(inner.transfer);
        } catch (const std::logic_error&) {
            refused = true;
        }
    });
    Get outer(server.Base() + "/slow");
    EXPECT_EQ(loop.Run(outer.transfer), End::Done);
    EXPECT_TRUE(refused);
    EXPECT_EQ(outer.sink.text, "late");
    EXPECT_EQ(server.Targets(), std::vector<std::string>{"/slow"});
}

// --- Answers --------------------------------------------------------------------------------

struct AnswerCase {
    const char* name;
    Reply reply;
    int code;
    std::string text;
    std::string location;
    std::string body;
};

// Gives the whole answer as literal bytes, for cases that depend on exact spacing, on an interim
// answer or on a missing length.
Reply Raw(std::string bytes) {
    Reply reply;
    reply.raw = std::move(bytes);
    return reply;
}

class AnswerTest : public TransferLoopTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerTest, StatusLocationAndBodyOfTheFinalAnswerNoRedirectFollowed) {
    const AnswerCase& c = GetParam();
    server.Add("/a", c.reply);
    Get get(server.Base() + "/a");
    // Done means that a complete answer arrived, whatever its status: the 404 and the 500 end this
    // way too. Judging the code is left to the caller.
    EXPECT_EQ(loop.Run(get.transfer), End::Done);
    EXPECT_EQ(get.transfer.Status().code, c.code);
    EXPECT_EQ(get.transfer.Status().text, c.text);
    EXPECT_EQ(get.transfer.Location(), c.location);
    EXPECT_EQ(get.sink.text, c.body);
    EXPECT_EQ(server.Targets(), std::vector<std::string>{"/a"}) << "the engine follows nothing";
}

// Location is reported for a 200 as well, with the spaces around it removed. The one in the 103
// answer must not leak into the final answer, which has none. The HTTP/1.0 answer carries no
// length, so its body ends where the connection closes.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerTest,
    ::testing::Values(
        AnswerCase{"Success", Reply::Ok("page"), 200, "200 OK", "", "page"},
        AnswerCase{"ErrorWithBody", Reply::Status(404, "Not Found", "gone"), 404, "404 Not Found",
                   "", "gone"},
        AnswerCase{"RedirectNotFollowed", Reply::Redirect(302, "/b?x=1"), 302, "302 Found",
                   "/b?x=1", "moved"},
        AnswerCase{"LocationOnASuccess",
                   Raw("HTTP/1.1 200 OK\r\nLocation:  http://h/x \r\nContent-Length: 2\r\n\r\nok"),
                   200, "200 OK", "http://h/x", "ok"},
        AnswerCase{"InterimAnswerDoesNotCount",
                   Raw("HTTP/1.1 103 Early Hints\r\nLocation: /hint\r\n\r\n"
                       "HTTP/1.1 200 Fine\r\nContent-Length: 2\r\n\r\nok"),
                   200, "200 Fine", "", "ok"},
        AnswerCase{"OldServerClosesAfterBody",
                   Raw("HTTP/1.0 500 Internal Server Error\r\n\r\nbroken"), 500,
                   "500 Internal Server Error", "", "broken"}),
    agtest::CaseName<AnswerTest::ParamType>);

// --- Request formats: the engine adds no byte of its own -------------------------------------

struct FormatCase {
    const char* name;
    // A long, because curl_easy_setopt is variadic and reads this option as a long; an int would
    // not be converted.
    long version;
    std::vector<std::string> lines;
    bool forbidReuse;
    std::string expected; ///< "{host}" stands for the server's host and port
};

class FormatTest : public TransferLoopTest, public ::testing::WithParamInterface<FormatCase> {};

// Compares the raw request bytes, so an extra header, a changed order or different spacing fails
// the test. The request is sent twice to show that the second is the same as the first and to see
// whether the connection was used again.
TEST_P(FormatTest, RequestCarriesExactlyTheClientsLines) {
    const FormatCase& c = GetParam();
    const std::string host = "127.0.0.1:" + std::to_string(server.Port());
    server.Add("/p?q=1", Reply::Ok("ok"));
    // libcurl does not copy a header list, it keeps the pointer. The list must therefore outlive
    // both handles, which are created and destroyed inside the loop below.
    ag::HeaderList headers;
    // Taken by value, since the port is known only now and the placeholder is replaced in the
    // copy; the case itself is const.
    for (std::string line : c.lines) {
        if (const auto at = line.find("{host}"); at != std::string::npos)
            line.replace(at, 6, host);
        headers.Add(line);
    }
    for (int i = 0; i < 2; ++i) {
        Get get(server.Base() + "/p?q=1");
        // Overrides the HTTP/1.1 that Get sets in its constructor.
        curl_easy_setopt(get.easy.get(), CURLOPT_HTTP_VERSION, c.version);
        curl_easy_setopt(get.easy.get(), CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(get.easy.get(), CURLOPT_FORBID_REUSE, c.forbidReuse ? 1L : 0L);
        EXPECT_EQ(loop.Run(get.transfer), End::Done);
        EXPECT_EQ(get.sink.text, "ok");
    }
    std::string expected = c.expected;
    // Every case must contain the placeholder: without it, find gives npos and replace throws.
    // Only the first one is replaced.
    expected.replace(expected.find("{host}"), 6, host);
    const auto requests = server.Requests();
    // Must be an ASSERT, as the next lines index both requests.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].raw, expected);
    EXPECT_EQ(requests[1].raw, expected);
    EXPECT_EQ(server.Connections(), c.forbidReuse ? 2 : 1);
}

// A name with a colon and no value tells libcurl to leave that header out, so "Proxy-Connection:"
// does not appear in the expected bytes. The client's Accept replaces libcurl's default one, and a
// Host of its own replaces the generated line. Two lines with the same name are both sent, in the
// order given.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatTest,
    ::testing::Values(
        FormatCase{"KeptAliveHttp11",
                   CURL_HTTP_VERSION_1_1,
                   {"Accept: text/html, */*", "User-Agent: Opera/9.0", "Proxy-Connection:"},
                   false,
                   "GET /p?q=1 HTTP/1.1\r\nHost: {host}\r\nAccept: text/html, */*\r\n"
                   "User-Agent: Opera/9.0\r\n\r\n"},
        FormatCase{"OneConnectionEachHttp10",
                   CURL_HTTP_VERSION_1_0,
                   {"Host: {host}",
                    "Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff",
                    "Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript",
                    "Content-type: application/x-www-form-urlencoded", "Proxy-Connection:"},
                   true,
                   "GET /p?q=1 HTTP/1.0\r\nHost: {host}\r\n"
                   "Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff\r\n"
                   "Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript\r\n"
                   "Content-type: application/x-www-form-urlencoded\r\n\r\n"}),
    agtest::CaseName<FormatTest::ParamType>);

// --- Connections ----------------------------------------------------------------------------

TEST_F(TransferLoopTest, ConnectionIsKeptAcrossTransfersUntilTheServerClosesIt) {
    // The second number of a step is the count of connections that step opens. The first /a opens
    // one, the next /a and /close use it again, and the last /a needs a new one because the server
    // has closed the old. That makes 2 in all.
    server.Add("/a", Reply::Ok("a"));
    server.Add("/close", Reply::Ok("closing", Framing::Close));
    const std::vector<std::pair<std::string, long>> steps = {
        {"/a", 1}, {"/a", 0}, {"/close", 0}, {"/a", 1}};
    for (const auto& [target, opened] : steps) {
        Get get(server.Base() + target);
        EXPECT_EQ(loop.Run(get.transfer), End::Done) << target;
        EXPECT_EQ(get.transfer.ConnectionsOpened(), opened) << target;
    }
    EXPECT_EQ(server.Connections(), 2);
}

TEST_F(TransferLoopTest, TransfersStartedTogetherRunTogether) {
    constexpr int kCount = 4;
    // Each answer waits until every request has arrived: transfers run one after another
    // would get "alone" (after 5 s) for the first.
    server.SetFallback([this](const LoopbackServer::Request& request) {
        // The deadline keeps a failing run from hanging: the handler gives up after 5 s and the
        // text "alone" reports the failure.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (server.Requests().size() < kCount && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        return Reply::Ok((server.Requests().size() >= kCount ? "together " : "alone ") +
                         request.target);
    });
    // Held by pointer so that the transfers keep their addresses when the vector grows; the loop
    // is still working with the earlier ones while later ones are added.
    std::vector<std::unique_ptr<Get>> gets;
    for (int i = 0; i < kCount; ++i) {
        gets.push_back(std::make_unique<Get>(server.Base() + "/" + std::to_string(i)));
        loop.Start(gets.back()->transfer);
    }
    // Next returns the transfers that ended during that call, possibly several or none. The sum
    // equals the count only if each is reported exactly once.
    std::size_t ended = 0;
    while (loop.Running() > 0)
        ended += loop.Next().size();
    EXPECT_EQ(ended, static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(gets[i]->transfer.Ended(), End::Done);
        EXPECT_EQ(gets[i]->sink.text, "together /" + std::to_string(i));
    }
    // Four requests under way at the same time need one connection each.
    EXPECT_EQ(server.Connections(), kCount);

    // The connections stay with the loop for the next round.
    for (auto& get : gets)
        loop.Start(get->transfer);
    while (loop.Running() > 0)
        loop.Next();
    // Still 4 after eight requests: the second round opened none.
    EXPECT_EQ(server.Connections(), kCount);
}

// --- A socket of the caller's own -----------------------------------------------------------

/// A pipe whose read end is the socket waited for; written on request from another thread.
struct WatchedPipe {
    // The destructor joins the writer before it closes the ends, or the thread could write to a
    // closed descriptor, or to one reused for something else. Joining is also required because
    // destroying a joinable std::thread terminates the program.
    WatchedPipe() { EXPECT_EQ(::pipe(ends), 0); }
    ~WatchedPipe() {
        if (writer.joinable())
            writer.join();
        ::close(ends[0]);
        ::close(ends[1]);
    }
    // At most one call per pipe: assigning to a thread that is still joinable terminates the
    // program.
    void WriteAfter(std::chrono::milliseconds delay) {
        writer = std::thread([this, delay] {
            std::this_thread::sleep_for(delay);
            EXPECT_EQ(::write(ends[1], "x", 1), 1);
        });
    }
    int ends[2] = {-1, -1};
    std::thread writer;
};

// Waiting for a foreign socket must not freeze the loop's own transfers. The body comes after 200
// ms, well inside the wait of 600 ms, so the transfer has to end while the loop is watching the
// pipe, and the wait still has to run its full time and report false.
TEST_F(TransferLoopTest, TransfersGoOnWhileTheLoopWaitsForAnotherSocket) {
    Reply slow = Reply::Ok("late body");
    slow.stall = 200ms;
    server.Add("/slow", slow);
    Get get(server.Base() + "/slow");
    loop.Start(get.transfer);
    WatchedPipe pipe;
    const auto start = std::chrono::steady_clock::now();
    // Nothing is written: the whole wait passes, and the transfer ends within it.
    EXPECT_FALSE(loop.WaitForSocket(pipe.ends[0], false, start + 600ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 600ms);
    EXPECT_EQ(loop.Running(), 0u);
    // The transfer ended during the wait, so Running is already 0, but it has not been reported
    // yet. Next with a deadline of now hands it out without waiting.
    const std::vector<ag::Transfer*> ended = loop.Next(std::chrono::steady_clock::now());
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0]->Ended(), End::Done);
    EXPECT_EQ(get.sink.text, "late body");
}

// Checks the wait both with a transfer in the loop and with none, since the loop has to watch the
// pipe and call the hook even when it has nothing of its own to do.
TEST_F(TransferLoopTest, AWaitForAnotherSocketEndsOnceItIsReady) {
    Reply stalled = Reply::Ok("body");
    // Longer than the 2 s allowed for the wait, so the transfer cannot have ended when Running is
    // checked.
    stalled.stall = 3s;
    server.Add("/stalled", stalled);
    int hooks = 0;
    loop.SetHook([&] { ++hooks; });
    for (const bool withTransfer : {true, false}) {
        Get get(server.Base() + "/stalled");
        if (withTransfer)
            loop.Start(get.transfer);
        WatchedPipe pipe;
        pipe.WriteAfter(100ms);
        // Reset for each round, so calls from the first cannot satisfy the check in the second.
        hooks = 0;
        const auto start = std::chrono::steady_clock::now();
        // The byte is written after 100 ms; a result of true well before the deadline of 5 s shows
        // that the pipe, and not the time, ended the wait.
        EXPECT_TRUE(loop.WaitForSocket(pipe.ends[0], false, start + 5s)) << withTransfer;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << withTransfer;
        EXPECT_GE(hooks, 1) << withTransfer;
        EXPECT_EQ(loop.Running(), withTransfer ? 1u : 0u);
        // The transfer of the first round is still running and is destroyed at the end of this
        // block, so the loop has to let go of it first.
        loop.AbandonAll();
    }
}

} // namespace
