// Through a proxy: the variables and --proxy choose it as curl does, and a request through it
// names the whole address and keeps the lines of a direct request.

#include "tests/cli/EndToEnd.h"

#include "tests/support/LoopbackRelay.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace clitest {
namespace {

enum class Route { Direct, ThroughProxy };

struct ProxyRow {
    std::string name;
    /// Variables set for the program; "{proxy}" and "{dead}" in a value are replaced by the
    /// stand-in proxy's address and one where nothing listens.
    std::map<std::string, std::string> variables = {};
    /// --proxy and its value (same replacements), when given.
    std::optional<std::string> option = {};
    std::optional<Route> albumgrab = {};
    std::optional<Route> legacy = {};
};

class Proxy : public ProgramTable<ProxyRow> {};

/// The header names of a request but Referer, in order.
std::vector<std::string> HeaderNamesButReferer(const agtest::LoopbackServer::Request& request) {
    std::vector<std::string> names;
    for (const auto& [name, value] : request.headers)
        if (name != "Referer")
            names.push_back(name);
    return names;
}

// The site sits behind a recording front, so that what it receives is seen; the stand-in
// proxy records what it receives and passes it on to the front.
TEST_P(Proxy, RoutesAsTheVariablesAndTheOptionSay) {
    const ProxyRow& c = Case();
    const Program& program = TheProgram();
    const std::string folder = PhotoFolder();
    SampleSiteProcess site;
    const agtest::LoopbackRelay front(site.Base());
    const agtest::LoopbackRelay proxy;
    const auto fill = [&](const std::string& text) {
        return Q(text).replace("{proxy}", Q(proxy.Base())).replace("{dead}", Q(DeadSiteBase()));
    };
    auto environment = HeadlessEnvironment(front.Base());
    for (const auto& [name, value] : c.variables)
        environment.insert(Q(name), fill(value));
    QStringList arguments;
    if (c.option)
        arguments << "--proxy" << fill(*c.option);
    arguments << Q(AlbumAddress(program, front.Base())) << Q(folder);

    const auto result = clitest::Run(program.exe, arguments, environment);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Готово. Скачано 25 изображений\n");
    ExpectFolderHolds(folder, ExpectedFiles(25));

    const std::string version = program.currentLayout ? "HTTP/1.1" : "HTTP/1.0";
    const std::vector<std::string> headerNames =
        program.currentLayout
            ? std::vector<std::string>{"Host", "Accept", "User-Agent"}
            : std::vector<std::string>{"Host", "Accept", "Accept", "Content-type"};
    const std::string host = "127.0.0.1:" + std::to_string(front.Port());
    const auto atProxy = proxy.Requests();
    const auto atSite = front.Requests();
    // The album's pages and its 25 photos at least, all of them past the proxy or none.
    ASSERT_GE(atSite.size(), 28u);
    EXPECT_EQ(atProxy.size(), Expected() == Route::ThroughProxy ? atSite.size() : 0u);
    for (const auto& request : atProxy) {
        // Absolute form, naming the site; the header lines those of a direct request.
        EXPECT_EQ(request.method + " " + request.target.substr(0, front.Base().size() + 1) + " " +
                      request.version,
                  "GET " + front.Base() + "/ " + version)
            << request.raw;
        EXPECT_EQ(request.Header("Host"), host) << request.raw;
        EXPECT_EQ(HeaderNamesButReferer(request), headerNames) << request.raw;
    }
    for (const auto& request : atSite) {
        EXPECT_EQ(request.target.substr(0, 1), "/") << request.raw;
        EXPECT_EQ(request.version, version) << request.raw;
        EXPECT_EQ(request.Header("Host"), host) << request.raw;
        EXPECT_EQ(HeaderNamesButReferer(request), headerNames) << request.raw;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Proxy,
    testing::ValuesIn(ForEachProgram(std::vector<ProxyRow>{
        {.name = "HttpProxyVariable",
         .variables = {{"http_proxy", "{proxy}"}},
         .albumgrab = Route::ThroughProxy,
         .legacy = Route::ThroughProxy},
        {.name = "UpperCaseAllProxyVariable",
         .variables = {{"ALL_PROXY", "{proxy}"}},
         .albumgrab = Route::ThroughProxy},
        {.name = "AllProxyVariable",
         .variables = {{"all_proxy", "{proxy}"}},
         .legacy = Route::ThroughProxy},
        {.name = "OptionOverVariable",
         .variables = {{"http_proxy", "{dead}"}},
         .option = "{proxy}",
         .albumgrab = Route::ThroughProxy,
         .legacy = Route::ThroughProxy},
        {.name = "EmptyOptionTurnsTheVariableOff",
         .variables = {{"http_proxy", "{proxy}"}},
         .option = "",
         .albumgrab = Route::Direct,
         .legacy = Route::Direct},
        {.name = "NoProxyBypasses",
         .variables = {{"http_proxy", "{proxy}"}, {"no_proxy", "localhost,127.0.0.1"}},
         .albumgrab = Route::Direct,
         .legacy = Route::Direct},
        {.name = "NoProxyBypassesTheOptionToo",
         .variables = {{"NO_PROXY", "127.0.0.1"}},
         .option = "{proxy}",
         .albumgrab = Route::Direct},
        {.name = "NoProxyNetworkBypassesTheOptionToo",
         .variables = {{"NO_PROXY", "127.0.0.0/8"}},
         .option = "{proxy}",
         .legacy = Route::Direct},
        // Upper-case HTTP_PROXY may come from a request header in a CGI program: never read.
        {.name = "UpperCaseHttpProxyIgnored",
         .variables = {{"HTTP_PROXY", "{proxy}"}},
         .albumgrab = Route::Direct,
         .legacy = Route::Direct},
        // An empty variable counts as unset, as in curl: the next one in line decides.
        {.name = "EmptyHttpProxyCountsAsUnset",
         .variables = {{"http_proxy", ""}, {"all_proxy", "{proxy}"}},
         .albumgrab = Route::ThroughProxy,
         .legacy = Route::ThroughProxy},
        {.name = "EmptyNoProxyCountsAsUnset",
         .variables = {{"http_proxy", "{dead}"}, {"no_proxy", ""}, {"NO_PROXY", "127.0.0.1"}},
         .albumgrab = Route::Direct,
         .legacy = Route::Direct},
    })),
    agtest::CaseName<Proxy::ParamType>);

} // namespace
} // namespace clitest
