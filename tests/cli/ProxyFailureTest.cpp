// A proxy that fails ends the job with a message that says proxy and names it, and no output
// shows a password.

#include "tests/cli/EndToEnd.h"

#include "tests/support/ClosedPort.h"
#include "tests/support/FolderListing.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace clitest {
namespace {

struct ProxyFailureRow {
    std::string name;
    /// Variables set for the program and the options given before the album address;
    /// "{dead}" stands for the port of an address where nothing listens, "{auth}" for the port
    /// of a proxy that answers every request 407.
    std::map<std::string, std::string> variables = {};
    QStringList options = {};
    /// Parts of standard error (same replacements).
    std::vector<std::string> shown = {};
    std::optional<Runs> albumgrab = {};
    std::optional<Runs> legacy = {};
};

class ProxyFailure : public ProgramTable<ProxyFailureRow> {};

TEST_P(ProxyFailure, SaysProxyNamesItAndShowsNoPassword) {
    const ProxyFailureRow& c = Case();
    const std::string folder = PhotoFolder();
    SampleSiteProcess site;
    agtest::LoopbackServer authenticating;
    authenticating.SetFallback([](const agtest::LoopbackServer::Request&) {
        auto reply = agtest::LoopbackServer::Reply::Status(
            407, "Proxy Authentication Required",
            "<html><div class=\"photoname\">5 фото</div></html>");
        reply.headers.emplace_back("Proxy-Authenticate", "Basic realm=\"proxy\"");
        return reply;
    });
    const std::string dead = std::to_string(agtest::ClosedPort());
    const auto fill = [&](const std::string& text) {
        return Q(text)
            .replace("{dead}", Q(dead))
            .replace("{auth}", QString::number(authenticating.Port()));
    };
    auto environment = HeadlessEnvironment(site.Base());
    for (const auto& [name, value] : c.variables)
        environment.insert(Q(name), fill(value));
    QStringList arguments;
    for (const QString& option : c.options)
        arguments << fill(option.toStdString());
    arguments << Q(AlbumAddress(TheProgram(), site.Base())) << Q(folder);

    const auto result = clitest::Run(TheProgram().exe, arguments, environment);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.out, "");
    for (const std::string& part : c.shown)
        EXPECT_NE(result.err.find(fill(part).toStdString()), std::string::npos)
            << fill(part).toStdString() << "\n"
            << result.err;
    EXPECT_EQ(result.err.find("secret"), std::string::npos) << result.err;
    EXPECT_TRUE(agtest::FileNames(folder).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyFailure,
    testing::ValuesIn(ForEachProgram(std::vector<ProxyFailureRow>{
        {.name = "ProxyOfAnotherScheme",
         .options = {"--proxy", "ftp://user:secret@127.0.0.1:1"},
         .shown = {"proxy ftp://user:***@127.0.0.1:1"},
         .albumgrab = kRuns,
         .legacy = kRuns},
        {.name = "ProxyVariableThatIsNoAddress",
         .variables = {{"http_proxy", "http://user:secret@[zz"}},
         .shown = {"proxy http://***@[zz"},
         .albumgrab = kRuns,
         .legacy = kRuns},
        // No parser can tell where a password with a raw "/", "#" or "?" ends: all that stands
        // before the last "@" is hidden, in the proxy named and in libcurl's own message.
        {.name = "ProxyPasswordWithARawSlash",
         .options = {"--proxy", "http://user:secret/x@127.0.0.1:{dead}"},
         .shown = {"proxy http://***@127.0.0.1:{dead}", "'http://***@127.0.0.1:{dead}'"},
         .albumgrab = kRuns,
         .legacy = kRuns},
        {.name = "ProxyPasswordWithARawHash",
         .variables = {{"http_proxy", "http://user:secret#x@127.0.0.1:{dead}"}},
         .shown = {"proxy http://***@127.0.0.1:{dead}"},
         .albumgrab = kRuns,
         .legacy = kRuns},
        {.name = "ProxyPasswordWithARawQuestionMark",
         .options = {"--proxy", "http://user:secret?x@127.0.0.1:{dead}"},
         .shown = {"proxy http://***@127.0.0.1:{dead}"},
         .albumgrab = kRuns,
         .legacy = kRuns},
        {.name = "ProxyRefusesTheConnection",
         .options = {"--proxy", "http://user:secret@127.0.0.1:{dead}"},
         .shown = {"proxy http://user:***@127.0.0.1:{dead}"},
         .albumgrab = kRuns,
         .legacy = kRuns},
        // To albumgrab-legacy, the proxy's answer is no album page, whatever it holds.
        {.name = "ProxyAsksForAuthentication",
         .variables = {{"all_proxy", "http://user:secret@127.0.0.1:{auth}"}},
         .shown = {"proxy http://user:***@127.0.0.1:{auth}", "407 Proxy Authentication Required"},
         .albumgrab = kRuns,
         .legacy = kRuns},
    })),
    agtest::CaseName<ProxyFailure::ParamType>);

} // namespace
} // namespace clitest
