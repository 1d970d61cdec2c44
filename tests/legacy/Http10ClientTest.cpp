#include "albumgrab-legacy/Http10Client.h"
#include "common/core/Cp1251.h"
#include "tests/legacy/Http10ClientFixture.h"
#include "tests/support/CaseName.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/FullListener.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/StringSink.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace {

using agtest::LoopbackServer;
using Reply = LoopbackServer::Reply;
using namespace std::chrono_literals;
using agtest::ClosedPort;
using agtest::ReadFile;
using agtest::StringSink;
using agtest::WriteFile;

// The complete request head, compared byte for byte, so the order and spelling of the lines matter
// as much as their content. An additional header such as User-Agent would fail the comparison too.
// The target may be a path or, through a proxy, a whole address.
std::string ExpectedRequest(const std::string& target, const std::string& host) {
    return "GET " + target + " HTTP/1.0\r\n" + "Host: " + host + "\r\n" +
           "Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff\r\n"
           "Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript\r\n"
           "Content-type: application/x-www-form-urlencoded\r\n"
           "\r\n";
}

using legacytest::Http10ClientTest;

// --- The request on the wire ------------------------------------------------------------

// The addresses both programs take alike are one table of both clients (tests/transfer);
// these are the addresses only this one takes.

struct WireCase {
    const char* name;
    std::string address; ///< "{base}" and "{host}" stand for the server's
    std::string expectedTarget;
};

using agtest::PrintTo;

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second testing::Test
// base beside the one the fixture already has.
class RequestBytes : public Http10ClientTest, public ::testing::WithParamInterface<WireCase> {};

std::string Expand(std::string text, const std::string& base, const std::string& host) {
    for (auto [key, value] : {std::pair<std::string, std::string>{"{base}", base},
                              std::pair<std::string, std::string>{"{host}", host}}) {
        // Each search begins at the start again, so a value that contained its own key would make
        // this loop endless; a base address or a host does not.
        for (auto at = text.find(key); at != std::string::npos; at = text.find(key))
            text.replace(at, key.size(), value);
    }
    return text;
}

TEST_P(RequestBytes, AreExactlyTheLegacyLinesAndNothingElse) {
    const WireCase& c = GetParam();
    // Answers any target, so a wrongly built one is reported by the comparison of the raw request
    // and not as a missing page.
    server.SetFallback([](const LoopbackServer::Request&) { return Reply::Ok("page body"); });
    const int status = http.Get(Expand(c.address, server.Base(), Host()));
    EXPECT_EQ(status, 200);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].raw, ExpectedRequest(c.expectedTarget, Host()));
    EXPECT_EQ(ReadFile(http.Body), "page body");
}

INSTANTIATE_TEST_SUITE_P(
    Legacy, RequestBytes,
    ::testing::Values(
        WireCase{"NoScheme", "{host}/photos/1.jpg", "/photos/1.jpg"},
        WireCase{"SchemeInCapitals", "HTTP://{host}/a", "/a"},
        WireCase{"CredentialsDropped", "http://user:secret@{host}/private", "/private"},
        WireCase{"SpaceEncoded", "{base}/photos/my photo.jpg", "/photos/my%20photo.jpg"},
        WireCase{"Cp1251BytesAsTheyStand", "{base}/photos/" + ag::Utf8ToCp1251("фото") + ".jpg",
                 "/photos/" + ag::Utf8ToCp1251("фото") + ".jpg"}),
    agtest::CaseName<RequestBytes::ParamType>);

// --- The body file ----------------------------------------------------------------------

struct StatusCase {
    const char* name;
    Reply reply;
    // The status of the reply itself, since none of these answers leads on to another request.
    int expectedStatus;
};

using agtest::PrintTo;

class BodyWhateverTheStatus : public Http10ClientTest,
                              public ::testing::WithParamInterface<StatusCase> {};

TEST_P(BodyWhateverTheStatus, ReplacesWhatTheFileHeld) {
    // Longer than any of the replies below, so a file that was overwritten without being emptied
    // would keep a tail of x's and fail the comparison.
    WriteFile(http.Body, std::string(5000, 'x'));
    server.Add("/page", GetParam().reply);
    EXPECT_EQ(http.Get(server.Base() + "/page"), GetParam().expectedStatus);
    EXPECT_EQ(ReadFile(http.Body), GetParam().reply.body);
}

INSTANTIATE_TEST_SUITE_P(
    Legacy, BodyWhateverTheStatus,
    ::testing::Values(
        StatusCase{"OkWithLength", Reply::Ok("<html>album</html>"), 200},
        StatusCase{"OkUntilClose", Reply::Ok("read to the end", LoopbackServer::Framing::Close),
                   200},
        StatusCase{"EmptyBody", Reply::Ok(""), 200},
        StatusCase{"NotFound", Reply::Status(404, "Not Found", "<h1>404</h1>"), 404},
        StatusCase{"ServerError", Reply::Status(500, "Internal Server Error", "oops"), 500},
        StatusCase{"UseProxyIsNotFollowed", Reply::Redirect(305, "/elsewhere", "use a proxy"), 305},
        StatusCase{"RedirectWithoutLocation", Reply::Status(302, "Found", "nowhere to go"), 302}),
    agtest::CaseName<BodyWhateverTheStatus::ParamType>);

// A large body streams to the sink in both programs (tests/transfer).

// --- Redirects --------------------------------------------------------------------------

TEST_F(Http10ClientTest, RedirectsAreFollowedAndOnlyTheFinalBodyIsKept) {
    // The three hops cover the forms a Location can take: a whole address, a path with a query,
    // and a relative name. "d" is resolved against "/c?x=1" and gives "/d".
    server.Add("/a", Reply::Redirect(301, server.Base() + "/b", "first hop"));
    server.Add("/b", Reply::Redirect(302, "/c?x=1", "second hop"));
    server.Add("/c?x=1", Reply::Redirect(300, "d", "third hop"));
    server.Add("/d", Reply::Ok("the photo"));
    StringSink sink;
    EXPECT_EQ(http.Get(server.Base() + "/a", sink), 200);
    EXPECT_EQ(sink.text, "the photo");
    EXPECT_EQ(server.Targets(), (std::vector<std::string>{"/a", "/b", "/c?x=1", "/d"}));
    // Later hops must send the same lines as a first request, with nothing added for the redirect,
    // such as a Referer.
    for (const auto& request : server.Requests())
        EXPECT_EQ(request.raw, ExpectedRequest(request.target, Host()));
}

struct RedirectCase {
    int status;
    bool followed;
};

/// Its status, as the name of its case.
std::string NameOf(const RedirectCase& c) {
    return std::to_string(c.status);
}

void PrintTo(const RedirectCase& c, std::ostream* os) {
    *os << c.status;
}

class Redirects : public Http10ClientTest, public ::testing::WithParamInterface<RedirectCase> {};

TEST_P(Redirects, FollowOnlyTheRedirectCodesAndReturnAnyOtherAsItStands) {
    const RedirectCase& c = GetParam();
    // The Location is sent with each status tested, so the code alone decides whether "/b" is
    // asked for.
    server.Add("/a", Reply::Redirect(c.status, "/b", "redirect body"));
    server.Add("/b", Reply::Ok("the photo"));
    // Earlier content that must be gone in both branches, whether the photo, the redirect's own
    // body or nothing at all takes its place.
    WriteFile(http.Body, "old");
    const int status = http.Get(server.Base() + "/a");
    if (c.followed) {
        EXPECT_EQ(status, 200);
        EXPECT_EQ(ReadFile(http.Body), "the photo");
        EXPECT_EQ(server.Targets(), (std::vector<std::string>{"/a", "/b"}));
    } else {
        EXPECT_EQ(status, c.status);
        // A 304 answer has no body, whatever its header says.
        EXPECT_EQ(ReadFile(http.Body), c.status == 304 ? "" : "redirect body");
        EXPECT_EQ(server.Targets(), (std::vector<std::string>{"/a"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Legacy, Redirects,
                         ::testing::Values(RedirectCase{300, true}, RedirectCase{301, true},
                                           RedirectCase{302, true}, RedirectCase{303, true},
                                           RedirectCase{307, true}, RedirectCase{308, true},
                                           RedirectCase{304, false}, RedirectCase{305, false},
                                           RedirectCase{306, false}, RedirectCase{309, false},
                                           RedirectCase{399, false}),
                         agtest::CaseName<Redirects::ParamType>);

TEST_F(Http10ClientTest, EveryFollowedCodeCountsTowardsTheSameLimit) {
    // Mixed codes show that there is one count for all of them; a separate count for each code
    // would let this chain run on well past the limit.
    const std::vector<int> codes = {303, 307, 308, 301};
    std::atomic<int> hop{0}; // the server answers on threads of its own
    server.SetFallback([&](const LoopbackServer::Request& request) {
        // The codes come round in turn, the fifth hop using 303 again. The added "x" makes each
        // target new, so the chain can be stopped by counting but not by noticing a repeated
        // address.
        return Reply::Redirect(codes[static_cast<std::size_t>(hop++) % codes.size()],
                               request.target + "x");
    });
    EXPECT_THROW(http.Get(server.Base() + "/x"), legacy::EHttpRequestError);
    // The first request plus one for each redirect allowed; the redirect in the last answer is the
    // one that is refused. A limit of 10 gives 11 requests.
    EXPECT_EQ(server.Requests().size(), std::size_t(legacy::Http10Client::kMaxRedirects + 1));
}

TEST_F(Http10ClientTest, RedirectChainIsBounded) {
    server.SetFallback([](const LoopbackServer::Request& request) {
        return Reply::Redirect(302, request.target + "x");
    });
    // The first address is accepted, so the file is emptied although the request fails in the end.
    // That makes the empty file below differ from one that was never touched.
    WriteFile(http.Body, "old");
    try {
        http.Get(server.Base() + "/x");
        FAIL() << "an endless chain must fail";
    } catch (const legacy::EHttpRequestError& e) {
        EXPECT_NE(std::string(e.what()).find("redirects"), std::string::npos) << e.what();
    }
    EXPECT_EQ(server.Requests().size(), std::size_t(legacy::Http10Client::kMaxRedirects + 1));
    EXPECT_EQ(ReadFile(http.Body), "") << "redirect bodies are never stored";
}

TEST_F(Http10ClientTest, RedirectOffHttpFails) {
    // The address given to Get is plain http and accepted; the failure arises only when the
    // Location is examined. Both kinds of foreign scheme are tried, with older and newer redirect
    // codes.
    server.Add("/secure", Reply::Redirect(301, "https://127.0.0.1:1/photo.jpg"));
    server.Add("/ftp", Reply::Redirect(302, "ftp://127.0.0.1/photo.jpg"));
    server.Add("/secure307", Reply::Redirect(307, "https://127.0.0.1:1/photo.jpg"));
    server.Add("/secure308", Reply::Redirect(308, "https://127.0.0.1:1/photo.jpg"));
    server.Add("/ftp303", Reply::Redirect(303, "ftp://127.0.0.1/photo.jpg"));
    // One client takes all five failures in turn, so a failed redirect must not prevent its next
    // request.
    for (const char* target : {"/secure", "/ftp", "/secure307", "/secure308", "/ftp303"})
        EXPECT_THROW(http.Get(server.Base() + target), legacy::EHttpRequestError) << target;
}

// --- Through a proxy --------------------------------------------------------------------

// The proxy settings and the whole addresses that both programs send alike, and those of an
// address only this one takes, are one table of both clients (tests/transfer).

TEST_F(Http10ClientTest, EveryHopOfARedirectGoesThroughTheProxy) {
    LoopbackServer proxy;
    const std::string site = server.Base();
    // The proxy sees whole addresses, so the comparison is with site + "/old". Its answer has a
    // path alone, which the client must complete with the site's host and not with the proxy's.
    proxy.SetFallback([&site](const LoopbackServer::Request& request) {
        return request.target == site + "/old" ? Reply::Redirect(302, "/new")
                                               : Reply::Ok("new body");
    });
    http.SetProxy(proxy.Base());
    StringSink sink;
    EXPECT_EQ(http.Get(site + "/old", sink), 200);
    EXPECT_EQ(sink.text, "new body");
    EXPECT_EQ(proxy.Targets(), (std::vector<std::string>{site + "/old", site + "/new"}));
    EXPECT_TRUE(server.Requests().empty());
}

// --- Addresses without a host -----------------------------------------------------------

TEST_F(Http10ClientTest, PathOnlyAddressFollowsTheHostARedirectLedTo) {
    LoopbackServer other;
    server.Add("/album", Reply::Redirect(302, other.Base() + "/album"));
    other.Add("/album", Reply::Ok("album"));
    other.Add("/photo.jpg", Reply::Ok("photo"));
    http.Get(server.Base() + "/album");
    http.Get("/photo.jpg");
    EXPECT_EQ(other.Targets(), (std::vector<std::string>{"/album", "/photo.jpg"}));
}

// --- Failures ---------------------------------------------------------------------------

struct FailureCase {
    const char* name;
    std::string address; ///< "{base}" and "{host}" stand for the server's, "{closed}" for a
                         ///< port nothing listens on
    std::string messagePart;
    // False when the address is refused before anything is sent: the body file is then not opened
    // and keeps its content. True for failures that come later, when the file has already been
    // emptied.
    bool createsFile;
};

using agtest::PrintTo;

class Failures : public Http10ClientTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(Failures, RaiseAnErrorThatNamesTheFailure) {
    const FailureCase& c = GetParam();
    // Announces 10000 bytes and breaks off after 100, so the client has part of a body when the
    // connection ends.
    Reply dropped = Reply::Ok(std::string(10000, 'p'));
    dropped.dropAfter = 100;
    server.Add("/dropped", dropped);
    Reply garbage;
    garbage.raw = "this is no HTTP answer\r\n\r\n";
    server.Add("/garbage", garbage);
    WriteFile(http.Body, "old");

    std::string address = Expand(c.address, server.Base(), Host());
    // Filled in separately because the port has to be one that nothing listens on, which is found
    // while the test runs.
    const std::string closed = "{closed}";
    if (const auto at = address.find(closed); at != std::string::npos)
        address.replace(at, closed.size(), std::to_string(ClosedPort()));
    try {
        http.Get(address);
        FAIL() << "no exception for " << address;
    } catch (const legacy::EHttpRequestError& e) {
        // The expected words may hold placeholders as well: the dropped download has to name its
        // full address, port included.
        EXPECT_NE(std::string(e.what()).find(Expand(c.messagePart, server.Base(), Host())),
                  std::string::npos)
            << e.what();
    }
    // What remains depends on the failure: nothing after a refused connection, possibly some bytes
    // after a drop. So the check is merely that the old content has gone.
    if (c.createsFile)
        EXPECT_NE(ReadFile(http.Body), "old");
    else
        EXPECT_EQ(ReadFile(http.Body), "old") << "a refused address touches no file";
}

INSTANTIATE_TEST_SUITE_P(
    Legacy, Failures,
    ::testing::Values(FailureCase{"EmptyAddress", "", "Empty address", false},
                      FailureCase{"Https", "https://{host}/a", "https", false},
                      FailureCase{"OtherScheme", "ftp://{host}/a", "ftp", false},
                      FailureCase{"NoHost", "http:///a", "No host", false},
                      FailureCase{"PathWithoutPreviousHost", "/photos/1.jpg", "No host", false},
                      FailureCase{"ConnectionRefused", "http://127.0.0.1:{closed}/a", "connect",
                                  true},
                      FailureCase{"BadPort", "http://127.0.0.1:99999/a", "127.0.0.1:99999", true},
                      FailureCase{"DroppedMidBody", "{base}/dropped", "{base}/dropped", true},
                      FailureCase{"NoHttpAnswer", "{base}/garbage", "failed", true}),
    agtest::CaseName<Failures::ParamType>);

TEST_F(Http10ClientTest, FailureMessageNamesTheAddress) {
    Reply dropped = Reply::Ok(std::string(10000, 'p'));
    dropped.dropAfter = 100;
    server.Add("/photos/7.jpg", dropped);
    try {
        http.Get(server.Base() + "/photos/7.jpg");
        FAIL();
    } catch (const legacy::EHttpRequestError& e) {
        EXPECT_NE(std::string(e.what()).find(server.Base() + "/photos/7.jpg"), std::string::npos)
            << e.what();
    }
}

TEST_F(Http10ClientTest, MissingFolderOfTheBodyFileIsACreateError) {
    server.Add("/a", Reply::Ok("a"));
    // The folder is not made on demand, so opening the file fails. The error must reach the caller
    // with its own type and not wrapped in an EHttpRequestError.
    http.Body = Path("no-such-folder/body.tmp");
    EXPECT_THROW(http.Get(server.Base() + "/a"), ag::EFCreateError);
}

} // namespace
