// Both programs' clients on the wire: the bytes of the request for an address, straight to the
// site and through a proxy; a large body as it streams in; an answer that stalls. A row is one
// address, one proxy setting, one body or one stall; each program's column is the target it
// asks for, sent in that program's own request lines, or the failure it reports in its words.

#include "albumgrab-legacy/Http10Client.h"
#include "albumgrab/HttpClient.h"
#include "common/core/Cp1251.h"
#include "common/core/Exceptions.h"
#include "tests/support/CaseName.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/StringSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using agtest::LoopbackServer;
using agtest::StringSink;
using Reply = LoopbackServer::Reply;
using namespace std::chrono_literals;

/// Replaces every "{key}" of `text` by its value.
std::string Fill(std::string text, const std::map<std::string, std::string>& values) {
    for (const auto& [key, value] : values)
        for (auto at = text.find(key); at != std::string::npos; at = text.find(key))
            text.replace(at, key.size(), value);
    return text;
}

/// One program's client asking for an address, and the request lines that program sends.
class Wire {
public:
    virtual ~Wire() = default;
    /// Gives the final status.
    virtual int Get(const std::string& address, ag::ByteSink& sink) = 0;
    virtual void SetProxy(const std::string& proxy) = 0;
    virtual ag::SiteClient& Client() = 0;
    /// The whole request for `target` (origin or absolute form) to `host`.
    virtual std::string Request(const std::string& target, const std::string& host) const = 0;
};

/// The current program's client, sending `referer` with every request (none when empty).
class CurrentWire : public Wire {
public:
    explicit CurrentWire(std::string referer) : referer_(std::move(referer)) {}
    int Get(const std::string& address, ag::ByteSink& sink) override {
        http_.Get(address, sink, referer_);
        return 200;
    }
    void SetProxy(const std::string& proxy) override { http_.SetProxy(proxy); }
    ag::SiteClient& Client() override { return http_; }
    std::string Request(const std::string& target, const std::string& host) const override {
        return "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nAccept: text/html, */*\r\n" +
               (referer_.empty() ? "" : "Referer: " + referer_ + "\r\n") +
               "User-Agent: Opera/9.0\r\n\r\n";
    }

private:
    std::string referer_;
    albumgrab::HttpClient http_;
};

/// The legacy program's client, which sends no referring page.
class LegacyWire : public Wire {
public:
    int Get(const std::string& address, ag::ByteSink& sink) override {
        return http_.Get(address, sink);
    }
    void SetProxy(const std::string& proxy) override { http_.SetProxy(proxy); }
    ag::SiteClient& Client() override { return http_; }
    std::string Request(const std::string& target, const std::string& host) const override {
        return "GET " + target + " HTTP/1.0\r\nHost: " + host +
               "\r\nAccept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff\r\n"
               "Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript\r\n"
               "Content-type: application/x-www-form-urlencoded\r\n\r\n";
    }

private:
    legacy::Http10Client http_;
};

/// An address and the target each program asks for. "{base}" and "{host}" stand for the
/// site's.
struct AddressRow {
    const char* name;
    std::string address;
    std::string currentTarget;
    std::string legacyTarget;
};

using agtest::PrintTo;

/// A program: its client, with or without a referring page, and its column of a row.
struct Program {
    const char* name;
    std::unique_ptr<Wire> (*make)(const std::string& referer);
    std::string AddressRow::*target;
    std::chrono::milliseconds stallLimit;
    /// How the failure of `url` at the stall limit begins.
    std::string (*stalled)(const std::string& url);
};

using agtest::PrintTo;

const Program kCurrent{"Current",
                       [](const std::string& referer) -> std::unique_ptr<Wire> {
                           return std::make_unique<CurrentWire>(referer);
                       },
                       &AddressRow::currentTarget, 1s,
                       [](const std::string&) { return std::string("Socket Error # "); }};
const Program kLegacy{
    "Legacy",
    [](const std::string&) -> std::unique_ptr<Wire> { return std::make_unique<LegacyWire>(); },
    &AddressRow::legacyTarget, 300ms,
    [](const std::string& url) {
        return "Request for " + url + " failed: no data received for 300 ms";
    }};

// --- The request on the wire ----------------------------------------------------------------

class ClientRequestBytes : public ::testing::TestWithParam<std::tuple<Program, AddressRow>> {};

TEST_P(ClientRequestBytes, AreExactlyTheProgramsLines) {
    const auto& [program, row] = GetParam();
    LoopbackServer server;
    server.SetFallback([](const LoopbackServer::Request&) { return Reply::Ok("page"); });
    const std::string host = "127.0.0.1:" + std::to_string(server.Port());
    const auto wire = program.make("");
    StringSink sink;
    EXPECT_EQ(wire->Get(Fill(row.address, {{"{base}", server.Base()}, {"{host}", host}}), sink),
              200);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].raw, wire->Request(row.*program.target, host));
    EXPECT_EQ(sink.text, "page");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ClientRequestBytes,
    ::testing::Combine(
        ::testing::Values(kCurrent, kLegacy),
        ::testing::Values(
            AddressRow{"PathAsGiven", "{base}/users/anna/12/", "/users/anna/12/",
                       "/users/anna/12/"},
            AddressRow{"AlbumPager", "{base}/album.php?id=1234&pager=2",
                       "/album.php?id=1234&pager=2", "/album.php?id=1234&pager=2"},
            AddressRow{"QueryKeptFragmentDropped", "{base}/users/anna/12/?page=2#photos",
                       "/users/anna/12/?page=2", "/users/anna/12/?page=2"},
            AddressRow{"FragmentDropped", "{base}/a.jpg#top", "/a.jpg", "/a.jpg"},
            AddressRow{"NoPathGivesSlash", "{base}", "/", "/"},
            AddressRow{"QueryWithoutPathGetsSlash", "{base}?page=3", "/?page=3", "/?page=3"},
            AddressRow{"DotSegmentsKept", "{base}/a/../b", "/a/../b", "/a/../b"},
            AddressRow{"DotSegmentsOfBothKindsKept", "{base}/a/../b/./c.jpg", "/a/../b/./c.jpg",
                       "/a/../b/./c.jpg"})),
    agtest::CaseName<ClientRequestBytes::ParamType>);

// --- Through a proxy ------------------------------------------------------------------------

/// A proxy setting and an address. "{proxy}" stands for the stand-in proxy's address,
/// "{proxy host}" for its host and port alone; "{base}" and "{host}" for the site's.
struct ProxyRow {
    const char* name;
    std::map<std::string, std::string> variables; ///< set for the request
    std::optional<std::string> option;            ///< given to SetProxy, when set
    bool throughProxy;                            ///< for both programs
    std::string address = "{base}/users/anna/12/?page=2#photos";
    /// The target asked for, the whole address through the proxy.
    std::string target = throughProxy ? "{base}/users/anna/12/?page=2" : "/users/anna/12/?page=2";
};

using agtest::PrintTo;

class ClientProxyRequest : public ::testing::TestWithParam<std::tuple<Program, ProxyRow>> {};

// libcurl chooses the proxy; the stand-in answers itself, so the body tells which of the two
// was asked. Through the proxy the target is the whole address, the other lines as they are.
TEST_P(ClientProxyRequest, AbsoluteFormThroughTheProxyOriginFormOtherwise) {
    const auto& [program, row] = GetParam();
    LoopbackServer server;
    LoopbackServer proxy;
    proxy.SetFallback([](const LoopbackServer::Request&) { return Reply::Ok("from the proxy"); });
    server.SetFallback([](const LoopbackServer::Request&) { return Reply::Ok("from the site"); });
    const std::string host = "127.0.0.1:" + std::to_string(server.Port());
    const std::map<std::string, std::string> values{
        {"{proxy}", proxy.Base()},
        {"{proxy host}", "127.0.0.1:" + std::to_string(proxy.Port())},
        {"{base}", server.Base()},
        {"{host}", host}};
    std::vector<std::unique_ptr<agtest::ScopedVariable>> variables;
    for (const auto& [name, value] : row.variables)
        variables.push_back(std::make_unique<agtest::ScopedVariable>(name, Fill(value, values)));
    const auto wire = program.make("http://127.0.0.1/photo?id=5");
    if (row.option)
        wire->SetProxy(Fill(*row.option, values));
    StringSink sink;
    EXPECT_EQ(wire->Get(Fill(row.address, values), sink), 200);

    LoopbackServer& asked = row.throughProxy ? proxy : server;
    const LoopbackServer& passed = row.throughProxy ? server : proxy;
    EXPECT_EQ(sink.text, row.throughProxy ? "from the proxy" : "from the site");
    EXPECT_TRUE(passed.Requests().empty());
    const auto requests = asked.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].raw, wire->Request(Fill(row.target, values), host));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ClientProxyRequest,
    ::testing::Combine(
        ::testing::Values(kCurrent, kLegacy),
        ::testing::Values(
            ProxyRow{"NoProxyByDefault", {}, std::nullopt, false},
            ProxyRow{"HttpProxyVariable", {{"http_proxy", "{proxy}"}}, std::nullopt, true},
            ProxyRow{"UpperCaseHttpProxyIgnored", {{"HTTP_PROXY", "{proxy}"}}, std::nullopt, false},
            ProxyRow{"HttpsProxyIsNotForHttp", {{"HTTPS_PROXY", "{proxy}"}}, std::nullopt, false},
            ProxyRow{"LowerCaseHttpsProxyIsNotForHttp",
                     {{"https_proxy", "{proxy}"}},
                     std::nullopt,
                     false},
            ProxyRow{"AllProxyVariable", {{"all_proxy", "{proxy}"}}, std::nullopt, true},
            ProxyRow{"UpperCaseAllProxyVariable", {{"ALL_PROXY", "{proxy}"}}, std::nullopt, true},
            ProxyRow{"NoProxyNamesTheHost",
                     {{"http_proxy", "{proxy}"}, {"no_proxy", "example.com, 127.0.0.1"}},
                     std::nullopt,
                     false},
            ProxyRow{"NoProxyNamesAnotherHost",
                     {{"http_proxy", "{proxy}"}, {"NO_PROXY", "example.com,0.0.1"}},
                     std::nullopt,
                     true},
            ProxyRow{"Option", {{"http_proxy", "http://127.0.0.1:1"}}, "{proxy}", true},
            ProxyRow{"EmptyOptionTurnsProxiesOff", {{"http_proxy", "{proxy}"}}, "", false},
            ProxyRow{"NoProxyAppliesToTheOption", {{"no_proxy", "127.0.0.0/8"}}, "{proxy}", false},
            ProxyRow{"NoProxyStarAppliesToTheOption", {{"no_proxy", "*"}}, "{proxy}", false},
            ProxyRow{"ProxyWithoutScheme",
                     {{"http_proxy", "{proxy host}"}},
                     std::nullopt,
                     true,
                     "{host}/a",
                     "{base}/a"},
            ProxyRow{"SchemeInCapitalsNamedInLowerCase",
                     {{"http_proxy", "{proxy}"}},
                     std::nullopt,
                     true,
                     "HTTP://{host}/a",
                     "{base}/a"})),
    agtest::CaseName<ClientProxyRequest::ParamType>);

// The current program refuses an address with a space in it: the row is the legacy one's alone.
INSTANTIATE_TEST_SUITE_P(
    LegacyRows, ClientProxyRequest,
    ::testing::Combine(::testing::Values(kLegacy),
                       ::testing::Values(ProxyRow{
                           "Cp1251AndSpaceInTheWholeAddress",
                           {{"http_proxy", "{proxy}"}},
                           std::nullopt,
                           true,
                           "{base}/photos/" + ag::Utf8ToCp1251("фото") + " 1.jpg?id=5",
                           "{base}/photos/" + ag::Utf8ToCp1251("фото") + "%201.jpg?id=5"})),
    agtest::CaseName<ClientProxyRequest::ParamType>);

// --- A large body --------------------------------------------------------------------------

/// Checks a synthetic body as it streams by, holding none of it.
class SyntheticCheckSink : public ag::ByteSink {
public:
    void Write(const char* data, std::size_t size) override {
        for (std::size_t i = 0; i < size; ++i)
            if (data[i] != LoopbackServer::SyntheticByte(received + i))
                ++wrong;
        received += size;
        largestWrite = std::max(largestWrite, size);
    }
    void Clear() override { received = 0; }
    std::uint64_t received = 0;
    std::uint64_t wrong = 0;
    std::size_t largestWrite = 0;
};

/// A body of `size` synthetic bytes, framed as `framing`.
struct BodyRow {
    const char* name;
    std::uint64_t size;
    LoopbackServer::Framing framing;
};

using agtest::PrintTo;

class ClientLargeBody : public ::testing::TestWithParam<std::tuple<Program, BodyRow>> {};

TEST_P(ClientLargeBody, StreamsToTheSinkWhole) {
    const auto& [program, row] = GetParam();
    LoopbackServer server;
    Reply reply = Reply::Ok({}, row.framing);
    reply.syntheticSize = row.size;
    server.Add("/big.jpg", reply);
    const auto wire = program.make("");
    SyntheticCheckSink check;
    EXPECT_EQ(wire->Get(server.Base() + "/big.jpg", check), 200);
    EXPECT_EQ(check.received, row.size);
    EXPECT_EQ(check.wrong, 0u);
    EXPECT_LE(check.largestWrite, 1u << 20) << "the body was gathered before being written";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ClientLargeBody,
    ::testing::Combine(::testing::Values(kCurrent, kLegacy),
                       ::testing::Values(BodyRow{"ChunkedOf64MiB", 64ull << 20,
                                                 LoopbackServer::Framing::Chunked},
                                         BodyRow{"UntilCloseOf3MiBAnd17Bytes", 3 * 1024 * 1024 + 17,
                                                 LoopbackServer::Framing::Close})),
    agtest::CaseName<ClientLargeBody::ParamType>);

// --- An answer that stalls ------------------------------------------------------------------

/// Where the answer stops for two minutes.
struct StallRow {
    const char* name;
    bool beforeHead;
};

using agtest::PrintTo;

class ClientStall : public ::testing::TestWithParam<std::tuple<Program, StallRow>> {};

TEST_P(ClientStall, NoByteForTheLimitFails) {
    const auto& [program, row] = GetParam();
    LoopbackServer server;
    Reply reply = Reply::Ok("never sent");
    (row.beforeHead ? reply.headStall : reply.stall) = 120s;
    server.Add("/slow", reply);
    const std::string url = server.Base() + "/slow";
    const auto wire = program.make("");
    wire->Client().SetTimeLimits(10s, program.stallLimit);
    StringSink sink;
    const auto start = std::chrono::steady_clock::now();
    try {
        wire->Get(url, sink);
        FAIL() << "no failure";
    } catch (const ag::Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind(program.stalled(url), 0), 0u) << e.what();
    }
    // Far below the server's stall: the limit, not the server, ended the request.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    EXPECT_EQ(sink.text, "");
}

INSTANTIATE_TEST_SUITE_P(Rows, ClientStall,
                         ::testing::Combine(::testing::Values(kCurrent, kLegacy),
                                            ::testing::Values(StallRow{"BeforeHeader", true},
                                                              StallRow{"BeforeBody", false})),
                         agtest::CaseName<ClientStall::ParamType>);

} // namespace
