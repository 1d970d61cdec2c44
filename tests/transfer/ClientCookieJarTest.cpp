// Both programs' clients with cookies, against the loopback server: what answers set comes back
// only where it belongs, a flooding site is capped, and a request whose cookies would pass the
// Cookie line's limit goes out whole without the largest of them.

#include "albumgrab-legacy/Http10Client.h"
#include "albumgrab/HttpClient.h"
#include "common/core/RequestObserver.h"
#include "tests/support/CaseName.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/StringSink.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using agtest::LoopbackServer;

/// Hears the cookies left out of requests.
class LeftOutLog : public ag::RequestObserver {
public:
    void CookiesLeftOut(const ag::LeftOutCookies& cookies) override { told.push_back(cookies); }
    std::vector<ag::LeftOutCookies> told;
};

/// One program's client: cookies, an observer, and a fetch that follows a redirect.
class Client {
public:
    virtual ~Client() = default;
    virtual void SetCookies(const std::vector<std::string>& lines) = 0;
    virtual void SetObserver(ag::RequestObserver* observer) = 0;
    /// Fetches `url`, following where its answer leads; fails the test on a failure.
    virtual void Fetch(const std::string& url) = 0;
};

template <typename Http> class ClientOf : public Client {
public:
    void SetCookies(const std::vector<std::string>& lines) override { http_.SetCookies(lines); }
    void SetObserver(ag::RequestObserver* observer) override { http_.SetObserver(observer); }
    void Fetch(const std::string& url) override {
        agtest::StringSink sink;
        try {
            if constexpr (std::is_same_v<Http, albumgrab::HttpClient>)
                http_.Fetch(url, sink);
            else
                http_.Get(url, sink);
        } catch (const std::exception& e) {
            ADD_FAILURE() << url << ": " << e.what();
        }
    }

private:
    Http http_;
};

struct ClientKind {
    const char* name;
    std::function<std::unique_ptr<Client>()> make;
    /// The names of a request's header lines, in order, when it carries cookies.
    std::vector<std::string> lines;
};

using agtest::PrintTo;

const std::vector<ClientKind> kClients{
    {"Current",
     [] { return std::unique_ptr<Client>(new ClientOf<albumgrab::HttpClient>); },
     {"Host", "Accept", "User-Agent", "Cookie"}},
    {"Legacy",
     [] { return std::unique_ptr<Client>(new ClientOf<legacy::Http10Client>); },
     {"Host", "Accept", "Accept", "Content-type", "Cookie"}}};

/// One target of the server: its status, where it leads ("{here}" stands for the server's
/// address as 127.0.0.1, "{other}" for it as localhost, another host), the cookies it sets.
struct Route {
    std::string target;
    int status = 200;
    std::string location = {};
    std::vector<std::string> setCookies = {};
};

/// A request the server received, and the Cookie line it carried ("" for none).
struct Received {
    std::string target;
    std::string cookies;
};

struct JarCase {
    const char* name;
    std::vector<std::string> file;
    std::vector<Route> routes;
    /// Every other target answers 200 setting this many new cookies, "c<n>" counting on.
    int flood = 0;
    /// Fetched in order, each with where it leads.
    std::vector<std::string> fetches;
    std::vector<Received> received;
    /// The names heard as left out, over all the requests.
    std::vector<std::string> leftOut = {};
};

using agtest::PrintTo;

/// `text` with "{here}" and "{other}" put in.
std::string Placed(std::string text, const LoopbackServer& server) {
    for (const auto& [stand, address] :
         {std::pair<std::string, std::string>{"{here}", server.Base()},
          {"{other}", "http://localhost:" + std::to_string(server.Port())}})
        for (std::size_t at; (at = text.find(stand)) != std::string::npos;)
            text.replace(at, stand.size(), address);
    return text;
}

class ClientCookieJar : public testing::TestWithParam<std::tuple<ClientKind, JarCase>> {};

TEST_P(ClientCookieJar, SendsWhatBelongsToEachRequestInOneLineThatFits) {
    const auto& [kind, c] = GetParam();
    LoopbackServer server;
    std::mutex mutex;
    int flooded = 0;
    server.SetFallback([&](const LoopbackServer::Request& request) {
        for (const Route& route : c.routes) {
            if (route.target != request.target)
                continue;
            LoopbackServer::Reply reply =
                LoopbackServer::Reply::Status(route.status, "Answer", "x");
            if (!route.location.empty())
                reply.headers.emplace_back("Location", Placed(route.location, server));
            for (const std::string& cookie : route.setCookies)
                reply.headers.emplace_back("Set-Cookie", cookie);
            return reply;
        }
        LoopbackServer::Reply reply = LoopbackServer::Reply::Ok("x");
        std::lock_guard lock(mutex);
        for (int i = 0; i < c.flood; ++i)
            reply.headers.emplace_back("Set-Cookie", "c" + std::to_string(flooded++) + "=v");
        return reply;
    });
    const std::unique_ptr<Client> client = kind.make();
    LeftOutLog log;
    client->SetObserver(&log);
    client->SetCookies(c.file);

    for (const std::string& fetch : c.fetches)
        client->Fetch(Placed(fetch, server));

    const std::vector<LoopbackServer::Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), c.received.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const LoopbackServer::Request& request = requests[i];
        EXPECT_EQ(request.target, c.received[i].target);
        EXPECT_EQ(request.Header("Cookie"), c.received[i].cookies) << request.target;
        if (c.received[i].cookies.empty()) {
            EXPECT_EQ(request.raw.find("Cookie"), std::string::npos) << request.raw;
            continue;
        }
        // The request is whole: every line of its own, the Cookie line last.
        std::vector<std::string> names;
        for (const auto& [name, value] : request.headers)
            names.push_back(name);
        EXPECT_EQ(names, kind.lines) << request.raw;
        EXPECT_TRUE(request.raw.ends_with("\r\nCookie: " + c.received[i].cookies + "\r\n\r\n"))
            << request.raw;
    }
    std::vector<std::string> leftOut;
    for (const ag::LeftOutCookies& told : log.told) {
        EXPECT_EQ(told.host, "127.0.0.1");
        EXPECT_EQ(told.limitBytes, 8190u);
        leftOut.insert(leftOut.end(), told.names.begin(), told.names.end());
    }
    EXPECT_EQ(leftOut, c.leftOut);
}

/// A cookies file line of the loopback host.
std::string Line(const std::string& name, const std::string& value) {
    return "127.0.0.1\tFALSE\t/\tFALSE\t0\t" + name + "\t" + value;
}

const std::string kBig1(4995, '1');
const std::string kBig2(4995, '2');

/// The Cookie line of the latest fifty of a flood that has set `set` cookies.
std::string LatestFifty(int set) {
    std::string line;
    for (int i = set - 50; i < set; ++i)
        line += (line.empty() ? "c" : "; c") + std::to_string(i) + "=v";
    return line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClientCookieJar,
    testing::Combine(
        testing::ValuesIn(kClients),
        testing::Values(JarCase{"AnswersCookiesComeBack",
                                {Line("sid", "abc")},
                                {{"/login", 200, "", {"s=1; Path=/; HttpOnly", "t=2"}}},
                                0,
                                {"{here}/login", "{here}/album/1"},
                                {{"/login", "sid=abc"}, {"/album/1", "sid=abc; s=1; t=2"}}},
                        JarCase{"NotToAnotherHostAcrossARedirect",
                                {},
                                {{"/jump", 302, "{other}/land", {"s=1; Path=/"}}},
                                0,
                                {"{here}/jump", "{here}/back"},
                                {{"/jump", ""}, {"/land", ""}, {"/back", "s=1"}}},
                        JarCase{"ToTheSameHostAcrossARedirect",
                                {},
                                {{"/jump", 302, "{here}/land", {"s=1; Path=/"}}},
                                0,
                                {"{here}/jump"},
                                {{"/jump", ""}, {"/land", "s=1"}}},
                        JarCase{"ForAnotherHostRefused",
                                {},
                                {{"/set", 200, "", {"s=1; Domain=localhost", "t=2; Domain=0.0.1"}}},
                                0,
                                {"{here}/set", "{other}/next", "{here}/next"},
                                {{"/set", ""}, {"/next", ""}, {"/next", ""}}},
                        JarCase{"AFloodingSiteKeepsItsLatestFifty",
                                {Line("sid", "abc")},
                                {},
                                50,
                                {"{here}/p0", "{here}/p1", "{here}/p2", "{here}/p3"},
                                {{"/p0", "sid=abc"},
                                 {"/p1", "sid=abc; " + LatestFifty(50)},
                                 {"/p2", "sid=abc; " + LatestFifty(100)},
                                 {"/p3", "sid=abc; " + LatestFifty(150)}}},
                        // Left out once, named once; the session cookie and the other one still go.
                        JarCase{
                            "PastTheLineLimit",
                            {Line("sid", "abc"), Line("big1", kBig1), Line("big2", kBig2)},
                            {},
                            0,
                            {"{here}/a", "{here}/b"},
                            {{"/a", "sid=abc; big1=" + kBig1}, {"/b", "sid=abc; big1=" + kBig1}},
                            {"big2"}})),
    agtest::CaseName<ClientCookieJar::ParamType>);

} // namespace
