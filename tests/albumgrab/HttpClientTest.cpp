/*
 * Runs HttpClient over real sockets against a server on the loopback address and checks four
 * results: the bytes the server received, the bytes that reached the sink, the exception thrown,
 * and the Location the client kept. Each test first tells the server how to answer, then calls
 * Get, then reads the server's log. A status outside 2xx, or a Location header, must surface as
 * EIdProtocolReplyError, and a failure of the connection itself as EIdSocketError. Parameterised
 * suites cover requests, answers, body framings and schemes; single tests cover sequences of calls
 * on one client, where state from an earlier call could leak into a later one.
 */
#include "albumgrab/HttpClient.h"
#include "common/core/Exceptions.h"

#include "tests/support/CaseName.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/StringSink.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using agtest::LoopbackServer;
using albumgrab::EIdProtocolReplyError;
using albumgrab::EIdSocketError;
using albumgrab::HttpClient;
using Framing = LoopbackServer::Framing;
using Reply = LoopbackServer::Reply;
using namespace std::chrono_literals;
using agtest::ClosedPort;
using agtest::StringSink;

// GoogleTest builds a new fixture for each test and each parameter, so request logs, connection
// counts and the kept Location start afresh.
class HttpClientTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order of declaration, so the client goes before the server
    // it was talking to.
    LoopbackServer server;
    HttpClient client;
    StringSink sink;
};

// --- The request on the wire ---------------------------------------------------------------

// The addresses and proxy settings both programs take alike are one table of both clients
// (tests/transfer); here, the referring page that only this program sends.

struct RequestCase {
    const char* name;
    std::string address; ///< appended to the server's base
    std::string referer;
    std::string target;      ///< expected in the request line
    std::string refererLine; ///< expected, with its CR LF, or empty
};

using agtest::PrintTo;

class RequestBytesTest : public HttpClientTest,
                         public ::testing::WithParamInterface<RequestCase> {};

// The raw request is compared as one string, so an added, missing or reordered header fails the
// test, not only a wrong value.
TEST_P(RequestBytesTest, ExactlyTheseLines) {
    const RequestCase& c = GetParam();
    // The fallback answers whatever path is asked for, so a wrong target shows up in the
    // comparison below and not as a 404.
    server.SetFallback([](const LoopbackServer::Request&) { return Reply::Ok("page"); });
    client.Get(server.Base() + c.address, sink, c.referer);

    const auto requests = server.Requests();
    // ASSERT stops here on a wrong count, because requests[0] below needs an element to exist.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].raw, "GET " + c.target +
                                   " HTTP/1.1\r\n"
                                   "Host: 127.0.0.1:" +
                                   std::to_string(server.Port()) +
                                   "\r\n"
                                   "Accept: text/html, */*\r\n" +
                                   c.refererLine + "User-Agent: Opera/9.0\r\n\r\n");
    EXPECT_EQ(sink.text, "page");
}

INSTANTIATE_TEST_SUITE_P(Cases, RequestBytesTest,
                         ::testing::Values(RequestCase{"RefererWhenSet", "/img/1.jpg",
                                                       "http://127.0.0.1/photo?id=5", "/img/1.jpg",
                                                       "Referer: http://127.0.0.1/photo?id=5\r\n"},
                                           RequestCase{"RefererLineBreaksDropped", "/img/2.jpg",
                                                       "http://h/p\r\nX-Injected: 1", "/img/2.jpg",
                                                       "Referer: http://h/pX-Injected: 1\r\n"}),
                         agtest::CaseName<RequestBytesTest::ParamType>);

// --- Through a proxy -----------------------------------------------------------------------

TEST_F(HttpClientTest, HttpsGoesThroughATunnelThatTheProxyMayRefuse) {
    // A second loopback server plays the proxy; the fixture's server is the target and must stay
    // untouched.
    LoopbackServer proxy;
    proxy.SetFallback(
        [](const LoopbackServer::Request&) { return Reply::Status(403, "Forbidden", "no"); });
    client.SetProxy(proxy.Base());
    const std::string authority = "127.0.0.1:" + std::to_string(server.Port());
    try {
        client.Get("https://" + authority + "/secret/1.jpg", sink);
        // ADD_FAILURE records the failure and carries on, so the checks of the proxy's log below
        // still run.
        ADD_FAILURE() << "the tunnel was refused";
    } catch (const EIdSocketError& e) {
        // The failure is the proxy's, and says so.
        EXPECT_NE(std::string(e.what()).find("proxy " + proxy.Base() + ": "), std::string::npos)
            << e.what();
    }

    // Only the tunnel is asked for: the request itself, with its path, never leaves.
    const auto requests = proxy.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].raw, "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority +
                                   "\r\nProxy-Connection: Keep-Alive\r\n\r\n");
    // An empty log at the target shows that the client did not fall back to a direct connection
    // after the refusal.
    EXPECT_TRUE(server.Requests().empty());
}

// A path alone goes to the previous host in both programs (tests/transfer); here, so does a
// path without its leading slash.
TEST_F(HttpClientTest, AddressWithoutSchemeAndHostGoesToPreviousHost) {
    LoopbackServer other;
    server.SetFallback([](const LoopbackServer::Request&) { return Reply::Ok("a"); });
    other.SetFallback([](const LoopbackServer::Request&) { return Reply::Ok("b"); });

    // Another host is visited first, so that "previous" is shown to mean the latest host, not the
    // first one the client saw.
    client.Get(other.Base() + "/elsewhere", sink);
    client.Get(server.Base() + "/first", sink);
    // With neither scheme, host nor slash, "third?x=1" must arrive at the second server as
    // "/third?x=1", query included.
    client.Get("third?x=1", sink);

    EXPECT_EQ(other.Targets(), (std::vector<std::string>{"/elsewhere"}));
    EXPECT_EQ(server.Targets(), (std::vector<std::string>{"/first", "/third?x=1"}));
}

// --- Answers: success, failure, Location --------------------------------------------------

struct AnswerCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; that is why
    // the server's address, known only at run time, is written as a mark in location.
    Reply (*make)();
    // False means that Get must throw EIdProtocolReplyError with exactly the message below: the
    // status code, a space and the reason phrase.
    bool success;
    std::string message;  ///< of the EIdProtocolReplyError
    std::string body;     ///< what the sink holds in every case
    std::string location; ///< "{base}" stands for the server's base address
};

using agtest::PrintTo;

class AnswerTest : public HttpClientTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerTest, SuccessOnlyFor2xxWithoutLocation) {
    const AnswerCase& c = GetParam();
    server.Add("/page", c.make());
    std::string location = c.location;
    // 6 is the length of "{base}". An expected value without the mark, such as an absolute address
    // or an empty string, is compared as it stands.
    if (const auto at = location.find("{base}"); at != std::string::npos)
        location.replace(at, 6, server.Base());

    if (c.success) {
        EXPECT_NO_THROW(client.Get(server.Base() + "/page", sink));
    } else {
        try {
            client.Get(server.Base() + "/page", sink);
            // Not FAIL, which would return at once: the sink, the Location and the request count
            // are checked whether or not Get threw.
            ADD_FAILURE() << "no failure";
        } catch (const EIdProtocolReplyError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // The body reaches the sink even when the status makes Get throw, so a 404 still delivers
    // "missing".
    EXPECT_EQ(sink.text, c.body);
    EXPECT_EQ(client.Location(), location);
    // One request in the log proves that a redirect was only reported; asking for the new address
    // is left to the caller.
    EXPECT_EQ(server.Requests().size(), 1u) << "the client follows nothing itself";
}

// A reason phrase keeps its spacing, as in "500 Server  Fell Over" with two spaces. A Location
// holding only a path is made absolute against the server, so "/next?x=1" becomes the base address
// followed by "/next?x=1", while an absolute one is kept unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerTest,
    ::testing::Values(
        AnswerCase{"Ok", [] { return Reply::Ok("<html>album</html>"); }, true, "",
                   "<html>album</html>", ""},
        AnswerCase{"NoContent", [] { return Reply::Status(204, "No Content"); }, true, "", "", ""},
        AnswerCase{"NotFound", [] { return Reply::Status(404, "Not Found", "missing"); }, false,
                   "404 Not Found", "missing", ""},
        AnswerCase{"ReasonAsSent", [] { return Reply::Status(500, "Server  Fell Over", "oops"); },
                   false, "500 Server  Fell Over", "oops", ""},
        AnswerCase{"RedirectAbsolute",
                   [] { return Reply::Redirect(302, "http://127.0.0.1:1/next", "moved"); }, false,
                   "302 Found", "moved", "http://127.0.0.1:1/next"},
        AnswerCase{"RedirectPathOnly", [] { return Reply::Redirect(301, "/next?x=1", "gone"); },
                   false, "301 Moved Permanently", "gone", "{base}/next?x=1"},
        AnswerCase{"OkWithLocation",
                   [] {
                       Reply reply = Reply::Ok("body");
                       // The Location header alone turns this 200 into a failure, with the message
                       // "200 OK".
                       reply.headers.emplace_back("Location", "/elsewhere");
                       return reply;
                   },
                   false, "200 OK", "body", "{base}/elsewhere"},
        AnswerCase{"InterimAnswerSkipped",
                   [] {
                       Reply reply;
                       // Two answers in one stream: the 100 is interim, so status, reason and body
                       // must all come from the 404 behind it. Content-Length 4 matches "gone".
                       reply.raw = "HTTP/1.1 100 Continue\r\n\r\n"
                                   "HTTP/1.1 404 Gone Away\r\nContent-Length: 4\r\n\r\ngone";
                       return reply;
                   },
                   false, "404 Gone Away", "gone", ""}),
    agtest::CaseName<AnswerTest::ParamType>);

TEST_F(HttpClientTest, LocationBelongsToTheLastAnswer) {
    server.Add("/moved", Reply::Redirect(302, "/new"));
    server.Add("/page", Reply::Ok("page"));
    EXPECT_THROW(client.Get(server.Base() + "/moved", sink), EIdProtocolReplyError);
    EXPECT_EQ(client.Location(), server.Base() + "/new");
    client.Get(server.Base() + "/page", sink);
    // A successful answer without a Location header clears the one kept from the redirect before
    // it.
    EXPECT_EQ(client.Location(), "");

    // Sets the Location again, so that the failed connection that follows has something to clear.
    EXPECT_THROW(client.Get(server.Base() + "/moved", sink), EIdProtocolReplyError);
    EXPECT_THROW(client.Get("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", sink),
                 EIdSocketError);
    EXPECT_EQ(client.Location(), "") << "no answer, no Location";
}

// --- Bodies -------------------------------------------------------------------------------

/// Every byte value, line breaks, zeros and Ctrl-Z included, over more than one read buffer.
std::string BinaryBody() {
    std::string body;
    // 7 shares no factor with 256, so each run of 256 bytes holds every value once. Adding i / 256
    // shifts each run by one: byte 0 is 0 and byte 256 is 1, so neighbouring runs differ and a
    // misplaced block is noticed.
    for (int i = 0; i < 200000; ++i)
        body.push_back(static_cast<char>((i * 7 + i / 256) % 256));
    return body;
}

class FramingTest : public HttpClientTest, public ::testing::WithParamInterface<Framing> {};

// The same body must come out whether its end is marked by a length, by chunks or by closing the
// connection; no framing bytes may end up in the sink.
TEST_P(FramingTest, BodyByteForByte) {
    const std::string body = BinaryBody();
    server.Add("/photo.jpg", Reply::Ok(body, GetParam()));
    client.Get(server.Base() + "/photo.jpg", sink);
    EXPECT_EQ(sink.text.size(), body.size());
    // EXPECT_TRUE on the comparison keeps a mismatch from printing two binary strings of 200000
    // bytes each.
    EXPECT_TRUE(sink.text == body);
}

INSTANTIATE_TEST_SUITE_P(Framings, FramingTest,
                         ::testing::Values(Framing::ContentLength, Framing::Chunked,
                                           Framing::Close),
                         agtest::CaseName<FramingTest::ParamType>);

// A body delimited by the end of the connection has no early end, so it is not among these.
class DroppedBodyTest : public HttpClientTest, public ::testing::WithParamInterface<Framing> {};

TEST_P(DroppedBodyTest, ConnectionDroppedMidBodyFails) {
    Reply reply = Reply::Ok(BinaryBody(), GetParam());
    // Cuts the connection after 40000 of the 200000 body bytes, so the client has already passed
    // data on when the failure comes.
    reply.dropAfter = 40000;
    server.Add("/photo.jpg", reply);
    try {
        client.Get(server.Base() + "/photo.jpg", sink);
        FAIL() << "a broken body passed for a whole one";
    } catch (const EIdSocketError& e) {
        // rfind with position 0 can match only at the start, so a result of 0 means that the
        // message begins with this prefix.
        EXPECT_EQ(std::string(e.what()).rfind("Socket Error # ", 0), 0u) << e.what();
    }
    // What arrived was passed on before the failure.
    EXPECT_EQ(sink.text, BinaryBody().substr(0, 40000));
}

INSTANTIATE_TEST_SUITE_P(Framings, DroppedBodyTest,
                         ::testing::Values(Framing::ContentLength, Framing::Chunked),
                         agtest::CaseName<DroppedBodyTest::ParamType>);

// A large body streams to the sink in both programs (tests/transfer).

// --- No answer ----------------------------------------------------------------------------

TEST_F(HttpClientTest, RefusedConnectionIsSocketError) {
    try {
        client.Get("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/album", sink);
        FAIL() << "no failure";
    } catch (const EIdSocketError& e) {
        // The number is the system's errno value for the refused connection, not a libcurl result
        // code.
        EXPECT_EQ(e.Number(), ECONNREFUSED);
        const std::string prefix = "Socket Error # " + std::to_string(ECONNREFUSED) + "\r\n";
        EXPECT_EQ(std::string(e.what()).rfind(prefix, 0), 0u) << e.what();
        // A message longer than the prefix must carry some text after the line break; the wording
        // is left open because it depends on the system.
        EXPECT_GT(std::string(e.what()).size(), prefix.size()) << "no error text";
    }
}

// The refused connection comes first and leaves ECONNREFUSED behind. The second request does
// connect and breaks after 10 of its 1000 bytes, so reporting ECONNREFUSED again would mean that a
// stale number was reused.
TEST_F(HttpClientTest, FailureAfterAnotherKindOfFailureGivesItsOwnNumber) {
    EXPECT_THROW(client.Get("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", sink),
                 EIdSocketError);
    Reply reply = Reply::Ok(std::string(1000, 'x'));
    reply.dropAfter = 10;
    server.Add("/broken", reply);
    try {
        client.Get(server.Base() + "/broken", sink);
        FAIL() << "no failure";
    } catch (const EIdSocketError& e) {
        EXPECT_NE(e.Number(), ECONNREFUSED) << e.what();
    }
}

// A request that stalls fails at the limit in both programs (tests/transfer).

TEST_F(HttpClientTest, AbortCheckStopsAStalledRequest) {
    Reply slow = Reply::Ok("never sent");
    // The server holds back its answer for 120 seconds, so only the abort check can end the
    // request within the 30 seconds allowed below.
    slow.headStall = 120s;
    server.Add("/slow", slow);
    server.Add("/page", Reply::Ok("page"));
    int calls = 0;
    // Answers false four times and true on the fifth call. The count is captured by reference, so
    // the test can read it afterwards.
    client.SetAbortCheck([&calls] { return ++calls >= 5; });
    const auto start = std::chrono::steady_clock::now();
    try {
        client.Get(server.Base() + "/slow", sink);
        FAIL() << "no failure";
    } catch (const ag::EInterrupted& e) {
        EXPECT_STREQ(e.what(), "Прервано");
    }
    // Exactly five: once the check has said stop, the client must not ask again.
    EXPECT_EQ(calls, 5);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);

    // The client goes on serving once the check lets requests run.
    client.SetAbortCheck([] { return false; });
    client.Get(server.Base() + "/page", sink);
    // The sink holds only the second answer, so nothing of the aborted request was written to it.
    EXPECT_EQ(sink.text, "page");
}

struct SchemeCase {
    const char* name;
    bool file; ///< a file:// address of an existing file, else ftp:// to the test server
};

using agtest::PrintTo;

class SchemeTest : public HttpClientTest, public ::testing::WithParamInterface<SchemeCase> {};

TEST_P(SchemeTest, OnlyHttpAndHttpsAreRequested) {
    // The process id in the name keeps test processes running at the same time from sharing the
    // file.
    const auto secret =
        std::filesystem::temp_directory_path() / ("agtest-secret-" + std::to_string(::getpid()));
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the client could read it.
    std::ofstream(secret) << "secret";
    const std::string address = GetParam().file
                                    ? "file://" + secret.string()
                                    : "ftp://127.0.0.1:" + std::to_string(server.Port()) + "/x";
    // The file exists and the port is listening, so the error must come from refusing the scheme,
    // not from a missing target.
    EXPECT_THROW(client.Get(address, sink), EIdSocketError);
    // Removed before the remaining checks; EXPECT_THROW does not leave the function on a mismatch,
    // so the file goes in that case too.
    std::filesystem::remove(secret);
    EXPECT_EQ(sink.text, "");
    // Counts connections rather than requests: for ftp the client must give up before it even
    // connects.
    EXPECT_EQ(server.Connections(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SchemeTest,
                         ::testing::Values(SchemeCase{"File", true}, SchemeCase{"Ftp", false}),
                         agtest::CaseName<SchemeTest::ParamType>);

// --- Connections and the sink -------------------------------------------------------------

TEST_F(HttpClientTest, ConnectionIsReusedUntilTheServerClosesIt) {
    server.Add("/a", Reply::Ok("a"));
    server.Add("/b", Reply::Status(404, "Not Found"));
    server.Add("/close", Reply::Ok("closing", Framing::Close));
    client.Get(server.Base() + "/a", sink);
    // A 404 makes Get throw but must leave the connection usable, as the unchanged count after the
    // next request shows.
    EXPECT_THROW(client.Get(server.Base() + "/b", sink), EIdProtocolReplyError);
    client.Get(server.Base() + "/a", sink);
    EXPECT_EQ(server.Connections(), 1);
    // Both ends count, so the client's own figure is checked against what the server saw.
    EXPECT_EQ(client.ConnectionsOpened(), 1);

    // This request still travels on the first connection, whose closing marks the end of the body.
    // The "/a" after it needs a new one, which makes two.
    client.Get(server.Base() + "/close", sink);
    client.Get(server.Base() + "/a", sink);
    EXPECT_EQ(server.Connections(), 2);
    EXPECT_EQ(client.ConnectionsOpened(), 2);
}

} // namespace
