// Both programs' clients with what the command line may add to their requests: cookies from a
// cookies file, a pause before each request, run alone and in parallel.

#include "albumgrab-legacy/Http10Client.h"

#include "albumgrab/HttpClient.h"
#include "tests/support/CaseName.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/StringSink.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using agtest::LoopbackServer;
using agtest::StringSink;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

using agtest::LinesOf;

/// One program's client, as these tests drive it.
class Client {
public:
    virtual ~Client() = default;
    virtual void SetCookies(const std::string& text) = 0;
    virtual void SetPacing(ag::RequestEngine::Pacing pacing) = 0;
    virtual void SetStopWaiting(std::function<bool()> stop) = 0;
    virtual void SetLowSpeedWindow(std::chrono::milliseconds window) = 0;
    /// Fetches one address with Get; the failure, or empty.
    virtual std::exception_ptr Fetch(const std::string& url) = 0;
    /// Fetches every address, up to `width` at a time (one after another for 0: Get), each
    /// into a sink of its own; fails the test when one fails.
    virtual void FetchAll(const std::vector<std::string>& urls, int width) = 0;
};

template <typename Http> class ClientOf : public Client {
public:
    void SetCookies(const std::string& text) override { http_.SetCookies(LinesOf(text)); }
    void SetPacing(ag::RequestEngine::Pacing pacing) override { http_.SetPacing(pacing); }
    void SetStopWaiting(std::function<bool()> stop) override { http_.SetRetries(0, stop); }
    void SetLowSpeedWindow(std::chrono::milliseconds window) override {
        http_.SetTimeLimits(30s, 30s, window);
    }
    std::exception_ptr Fetch(const std::string& url) override {
        StringSink sink;
        try {
            http_.Get(url, sink);
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }
    void FetchAll(const std::vector<std::string>& urls, int width) override {
        std::vector<StringSink> sinks(urls.size());
        if (width == 0) {
            for (std::size_t i = 0; i < urls.size(); ++i)
                http_.Get(urls[i], sinks[i]);
            return;
        }
        std::size_t given = 0;
        http_.GetParallel(
            width,
            [&]() -> std::optional<typename Http::ParallelRequest> {
                if (given == urls.size())
                    return std::nullopt;
                typename Http::ParallelRequest request{};
                request.address = urls[given];
                request.sink = &sinks[given];
                ++given;
                return request;
            },
            [&](int index, auto outcome) { ExpectSuccess(index, outcome); });
        EXPECT_EQ(given, urls.size());
    }

private:
    static void ExpectSuccess(int index, const std::exception_ptr& failure) {
        EXPECT_FALSE(failure) << "request " << index << " failed";
    }
    static void ExpectSuccess(int index, const ag::RequestEngine::Outcome& outcome) {
        EXPECT_FALSE(outcome.failure) << "request " << index << " failed";
        EXPECT_EQ(outcome.status, 200) << "request " << index;
    }
    Http http_;
};

struct ClientKind {
    const char* name;
    std::function<std::unique_ptr<Client>()> make;
};

using agtest::PrintTo;

const std::vector<ClientKind> kClients{
    {"Current", [] { return std::unique_ptr<Client>(new ClientOf<albumgrab::HttpClient>); }},
    {"Legacy", [] { return std::unique_ptr<Client>(new ClientOf<legacy::Http10Client>); }}};

/// A server that answers every target "ok" and writes down each request and when it came.
class RecordingServer {
public:
    RecordingServer() {
        server_.SetFallback([this](const LoopbackServer::Request&) {
            std::lock_guard lock(mutex_);
            arrivals_.push_back(Clock::now());
            return LoopbackServer::Reply::Ok("ok");
        });
    }
    std::string Url(const std::string& target) const { return server_.Base() + target; }
    std::vector<LoopbackServer::Request> Requests() const { return server_.Requests(); }
    std::vector<Clock::time_point> Arrivals() const {
        std::lock_guard lock(mutex_);
        std::vector<Clock::time_point> sorted = arrivals_;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

private:
    LoopbackServer server_;
    mutable std::mutex mutex_;
    std::vector<Clock::time_point> arrivals_;
};

/// The cookies of a Cookie header, "a=1; b=2", sorted; none for an empty header.
std::vector<std::string> CookiesOf(const std::string& header) {
    std::vector<std::string> cookies;
    std::istringstream in(header);
    for (std::string cookie; std::getline(in, cookie, ';');) {
        cookie.erase(0, cookie.find_first_not_of(' '));
        if (!cookie.empty())
            cookies.push_back(cookie);
    }
    std::sort(cookies.begin(), cookies.end());
    return cookies;
}

/// A cookies file as browsers' export add-ons write it, for the loopback server's host and for
/// others.
const std::string kCookiesFile = "# Netscape HTTP Cookie File\n"
                                 "# https://curl.se/docs/http-cookies.html\n"
                                 "\n"
                                 "127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\tabc\n"
                                 "#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t0\thidden\th1\n"
                                 "127.0.0.1\tFALSE\t/album\tFALSE\t0\tdeep\td1\r\n"
                                 "127.0.0.1\tFALSE\t/\tFALSE\t4102444800\tlasting\tl1\n"
                                 "127.0.0.1\tFALSE\t/\tFALSE\t1000000000\texpired\te1\n"
                                 "# 127.0.0.1\tFALSE\t/\tFALSE\t0\tcommented\tc1\n"
                                 "photohost.example\tFALSE\t/\tFALSE\t0\tforeign\tf1\n"
                                 ".photohost.example\tTRUE\t/\tFALSE\t0\tforeignwide\tf2\n"
                                 "127.0.0.2\tFALSE\t/\tFALSE\t0\tneighbour\tn1\n";

struct CookieCase {
    const char* name;
    std::vector<std::string> targets;
    int width; ///< 0: one after another
    /// The cookies each request carries, sorted.
    std::vector<std::vector<std::string>> sent;
};

using agtest::PrintTo;

const std::vector<std::string> kRootCookies{"hidden=h1", "lasting=l1", "session=abc"};
const std::vector<std::string> kAlbumCookies{"deep=d1", "hidden=h1", "lasting=l1", "session=abc"};

class ClientCookies : public testing::TestWithParam<std::tuple<ClientKind, CookieCase>> {};

TEST_P(ClientCookies, GoOnlyToTheirHostAndPath) {
    const auto& [kind, c] = GetParam();
    RecordingServer server;
    const std::unique_ptr<Client> client = kind.make();
    client->SetCookies(kCookiesFile);
    std::vector<std::string> urls;
    for (const std::string& target : c.targets)
        urls.push_back(server.Url(target));

    client->FetchAll(urls, c.width);

    const std::vector<LoopbackServer::Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), c.targets.size());
    std::vector<std::vector<std::string>> sent(c.targets.size());
    for (const LoopbackServer::Request& request : requests) {
        const auto at = std::find(c.targets.begin(), c.targets.end(), request.target);
        ASSERT_NE(at, c.targets.end()) << request.target;
        sent[static_cast<std::size_t>(at - c.targets.begin())] =
            CookiesOf(request.Header("Cookie"));
    }
    EXPECT_EQ(sent, c.sent);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClientCookies,
    testing::Combine(
        testing::ValuesIn(kClients),
        testing::Values(
            CookieCase{"Root", {"/"}, 0, {kRootCookies}},
            CookieCase{
                "WithinThePath", {"/album/page?n=2", "/album"}, 0, {kAlbumCookies, kAlbumCookies}},
            CookieCase{"PathThatOnlyStartsAlike", {"/albums/1"}, 0, {kRootCookies}},
            // Each place of a parallel run has a handle of its own: all share the cookies.
            CookieCase{"Parallel",
                       {"/a", "/album/b", "/c", "/album/d"},
                       3,
                       {kRootCookies, kAlbumCookies, kRootCookies, kAlbumCookies}})),
    agtest::CaseName<ClientCookies::ParamType>);

class ClientWithoutCookies : public testing::TestWithParam<ClientKind> {};

TEST_P(ClientWithoutCookies, SendNoCookieLine) {
    RecordingServer server;
    GetParam().make()->FetchAll({server.Url("/"), server.Url("/album/x")}, 2);
    for (const LoopbackServer::Request& request : server.Requests())
        EXPECT_EQ(request.raw.find("Cookie"), std::string::npos) << request.raw;
}

INSTANTIATE_TEST_SUITE_P(Clients, ClientWithoutCookies, testing::ValuesIn(kClients),
                         agtest::CaseName<ClientWithoutCookies::ParamType>);

struct PauseCase {
    const char* name;
    int requests;
    int width; ///< 0: one after another
    std::chrono::milliseconds pause;
    /// Whether the stop check ends every pause at once.
    bool stopped;
    /// For each arrival (in order of time), how far after the start of the run it comes at
    /// least.
    std::vector<std::chrono::milliseconds> atLeast;
    /// The whole run ends within this.
    std::chrono::milliseconds within;
};

using agtest::PrintTo;

class ClientPauses : public testing::TestWithParam<std::tuple<ClientKind, PauseCase>> {};

TEST_P(ClientPauses, SpaceTheRequests) {
    const auto& [kind, c] = GetParam();
    RecordingServer server;
    const std::unique_ptr<Client> client = kind.make();
    client->SetPacing({c.pause, 0});
    client->SetStopWaiting([stopped = c.stopped] { return stopped; });
    std::vector<std::string> urls;
    for (int i = 0; i < c.requests; ++i)
        urls.push_back(server.Url("/" + std::to_string(i)));

    const auto start = Clock::now();
    client->FetchAll(urls, c.width);
    EXPECT_LT(Clock::now() - start, c.within);

    const std::vector<Clock::time_point> arrivals = server.Arrivals();
    ASSERT_EQ(arrivals.size(), static_cast<std::size_t>(c.requests));
    for (std::size_t i = 0; i < c.atLeast.size(); ++i)
        EXPECT_GE(arrivals[i] - start, c.atLeast[i]) << "arrival " << i;
    // One after another, each request goes out a pause after the one before has ended.
    for (std::size_t i = 1; c.width == 0 && !c.stopped && i < arrivals.size(); ++i)
        EXPECT_GE(arrivals[i] - arrivals[i - 1], c.pause) << "arrival " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClientPauses,
    testing::Combine(
        testing::ValuesIn(kClients),
        testing::Values(
            PauseCase{"OneAfterAnother", 4, 0, 200ms, false, {0ms, 200ms, 400ms, 600ms}, 60s},
            // Each place pauses before its own requests: no request but the first comes
            // before one pause, and the last of two per place not before two.
            PauseCase{"TwoAtOnce", 4, 2, 300ms, false, {0ms, 300ms, 300ms, 600ms}, 60s},
            // Ctrl-C: the stop check ends each pause at once.
            PauseCase{"StopEndsThePause", 3, 0, 30s, true, {}, 10s},
            PauseCase{"StopEndsThePauseInParallel", 3, 2, 30s, true, {}, 10s})),
    agtest::CaseName<ClientPauses::ParamType>);

struct RateCase {
    const char* name;
    std::int64_t bytesPerSecond;
    /// The answer: this many bytes, the first `trickled` of them 100 every 50 ms.
    std::size_t bodyBytes;
    std::uint64_t trickled;
    /// Whether the request must end as trickling (else it must succeed).
    bool trickles;
};

using agtest::PrintTo;

class ClientRateLimit : public testing::TestWithParam<std::tuple<ClientKind, RateCase>> {};

/// The low-speed rule (here 16 KiB in every 300 ms) judges the site: time that the user's own
/// rate limit holds a transfer back does not count, while a site slower than the limit still
/// ends as trickling.
TEST_P(ClientRateLimit, HoldsNoTransferAgainstTheLowSpeedRule) {
    const auto& [kind, c] = GetParam();
    LoopbackServer server;
    server.SetFallback([&c](const LoopbackServer::Request&) {
        LoopbackServer::Reply reply = LoopbackServer::Reply::Ok(std::string(c.bodyBytes, 'x'));
        if (c.trickled > 0) {
            reply.trickleEvery = 50ms;
            reply.trickleBytes = c.trickled;
            reply.trickleStep = 100;
        }
        return reply;
    });
    const std::unique_ptr<Client> client = kind.make();
    client->SetLowSpeedWindow(300ms);
    client->SetPacing({0ms, c.bytesPerSecond});

    const std::exception_ptr failure = client->Fetch(server.Base() + "/photo.jpg");

    if (!c.trickles) {
        EXPECT_FALSE(failure);
        return;
    }
    ASSERT_TRUE(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("less than 16384 bytes received in 300 m"),
                  std::string::npos)
            << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClientRateLimit,
    testing::Combine(testing::ValuesIn(kClients),
                     testing::Values(
                         // About 1.5 s for 6000 bytes: a few hundred bytes in each 300 ms.
                         RateCase{"HeldByALowLimit", 4096, 6000, 0, false},
                         RateCase{"SiteSlowerThanTheLimit", 1024 * 1024, 20000, 20000, true})),
    agtest::CaseName<ClientRateLimit::ParamType>);

} // namespace
