/*
 * Checks three decisions of ProxyChoice: whether a no_proxy list names a host, which proxy a
 * request takes, and which proxies are sent the absolute form of an address. The list matching is
 * tested on its own, with host and list passed as plain strings. The choice is tested through
 * environment variables, which a row puts in place before it builds a ProxyChoice and holds until
 * the answer is there. In that table an empty result means that the request goes direct.
 */
#include "common/transfer/ProxyChoice.h"
#include "tests/support/CaseName.h"
#include "tests/support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using ag::ProxyChoice;

// --- Which hosts no_proxy names -----------------------------------------------------------

struct BypassCase {
    const char* name;
    // Given as a caller might have it: in any letter case, with a trailing dot, or as an IPv6
    // address in brackets.
    std::string host;
    // The raw text of the variable. Commas, blanks and tabs separate entries, and empty entries
    // between them are skipped.
    std::string noProxy;
    bool bypasses;
};

using agtest::PrintTo;

// Kept apart from Choice below because a gtest fixture has one parameter type, and the two tables
// have rows of different types.
class Bypass : public ::testing::TestWithParam<BypassCase> {};

TEST_P(Bypass, MatchesAsLibcurlDoes) {
    const BypassCase& c = GetParam();
    EXPECT_EQ(ProxyChoice::Bypasses(c.host, c.noProxy), c.bypasses)
        << c.host << " in \"" << c.noProxy << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Bypass,
    ::testing::Values(
        BypassCase{"EmptyListNamesNothing", "example.com", "", false},
        BypassCase{"StarAloneNamesEveryHost", "example.com", "*", true},
        BypassCase{"StarInAListIsNoWildcard", "example.com", "other.org,*", false},
        BypassCase{"SameName", "example.com", "example.com", true},
        BypassCase{"NameUnderIt", "www.example.com", "example.com", true},
        BypassCase{"LeadingDotNamesTheDomain", "www.example.com", ".example.com", true},
        BypassCase{"LeadingDotNamesTheDomainItself", "example.com", ".example.com", true},
        BypassCase{"SuffixNotAtALabel", "notexample.com", "example.com", false},
        BypassCase{"LongerEntry", "example.com", "www.example.com", false},
        BypassCase{"LetterCaseIgnored", "WWW.Example.COM", "example.com", true},
        BypassCase{"TrailingDotsIgnored", "example.com.", "example.com.", true},
        BypassCase{"CommasAndBlanksSeparate", "b.org", " a.org ,, \tb.org ", true},
        BypassCase{"BlanksAloneSeparate", "b.org", "a.org b.org", true},
        BypassCase{"NotInTheList", "c.org", "a.org,b.org", false},
        BypassCase{"SameIPv4", "127.0.0.1", "localhost,127.0.0.1", true},
        BypassCase{"IPv4IsNoSuffixMatch", "127.0.0.1", "0.0.1", false},
        BypassCase{"OtherIPv4", "127.0.0.2", "127.0.0.1", false},
        BypassCase{"IPv4InNetwork", "127.1.2.3", "10.0.0.0/8,127.0.0.0/8", true},
        BypassCase{"IPv4OutsideNetwork", "128.0.0.1", "127.0.0.0/8", false},
        BypassCase{"IPv4OddPrefix", "192.168.1.200", "192.168.1.128/25", true},
        BypassCase{"IPv4OddPrefixOutside", "192.168.1.100", "192.168.1.128/25", false},
        BypassCase{"IPv4PrefixTooLong", "127.0.0.1", "127.0.0.1/33", false},
        BypassCase{"IPv6WithBrackets", "[::1]", "::1", true},
        BypassCase{"IPv6InNetwork", "fd00::5", "fd00::/8", true},
        BypassCase{"IPv6OutsideNetwork", "fe80::1", "fd00::/8", false},
        BypassCase{"LocalhostIsNoIPv4", "localhost", "127.0.0.1", false}),
    agtest::CaseName<Bypass::ParamType>);

// --- Which proxy a request takes ------------------------------------------------------------

struct ChoiceCase {
    const char* name;
    std::map<std::string, std::string> variables;
    // Three states: nullopt leaves the choice to the variables, an address overrides them, and an
    // empty string turns proxies off even when http_proxy is set.
    std::optional<std::string> configured;
    std::string host;
    // The expected proxy, exactly as the variable or the setting spells it; empty for none.
    std::string proxy;
    // Stands last so that rows for plain http can leave it out. One row gives "HTTPS" to show that
    // letter case does not matter.
    std::string scheme = "http";
};

class Choice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(Choice, FollowsTheVariablesAndTheSetting) {
    const ChoiceCase& c = GetParam();
    // Lives to the end of the test body, so the variables are still in place when For is called
    // below. The pointers let the vector grow without moving the objects themselves.
    std::vector<std::unique_ptr<agtest::ScopedVariable>> variables;
    for (const auto& [name, value] : c.variables)
        variables.push_back(std::make_unique<agtest::ScopedVariable>(name, value));
    // Built only after the variables are set, so the result holds whether ProxyChoice reads them
    // when it is made or when it is asked.
    EXPECT_EQ(ProxyChoice(c.configured).For(c.scheme, c.host), c.proxy);
}

// The setting comes first, then the variable of the request's scheme, then all_proxy; a no_proxy
// match overrules each of them, the setting too. Lower case is read before upper case, and an
// empty variable counts as unset: with no_proxy empty, NO_PROXY decides. HTTP_PROXY in upper case
// is ignored because CGI servers put a request's Proxy header into a variable of that name, so a
// client could choose the proxy.
INSTANTIATE_TEST_SUITE_P(
    Cases, Choice,
    ::testing::Values(
        ChoiceCase{"NothingSet", {}, std::nullopt, "example.com", ""},
        ChoiceCase{"HttpProxy",
                   {{"http_proxy", "http://p:3128"}},
                   std::nullopt,
                   "example.com",
                   "http://p:3128"},
        ChoiceCase{"UpperCaseHttpProxyNeverRead",
                   {{"HTTP_PROXY", "http://p:3128"}},
                   std::nullopt,
                   "example.com",
                   ""},
        ChoiceCase{"HttpsProxyIsNotForHttp",
                   {{"https_proxy", "http://p:3128"}},
                   std::nullopt,
                   "example.com",
                   ""},
        ChoiceCase{"AllProxyWhenNoHttpProxy",
                   {{"all_proxy", "socks5://s:1080"}},
                   std::nullopt,
                   "example.com",
                   "socks5://s:1080"},
        ChoiceCase{"UpperCaseAllProxy",
                   {{"ALL_PROXY", "http://a:1"}},
                   std::nullopt,
                   "example.com",
                   "http://a:1"},
        ChoiceCase{"LowerCaseAllProxyFirst",
                   {{"all_proxy", "http://low:1"}, {"ALL_PROXY", "http://up:1"}},
                   std::nullopt,
                   "example.com",
                   "http://low:1"},
        ChoiceCase{"HttpProxyBeforeAllProxy",
                   {{"http_proxy", "http://h:1"}, {"all_proxy", "http://a:1"}},
                   std::nullopt,
                   "example.com",
                   "http://h:1"},
        ChoiceCase{"EmptyHttpProxyCountsAsUnset",
                   {{"http_proxy", ""}, {"all_proxy", "http://a:1"}},
                   std::nullopt,
                   "example.com",
                   "http://a:1"},
        ChoiceCase{"EmptyNoProxyCountsAsUnset",
                   {{"http_proxy", "http://p:1"}, {"no_proxy", ""}, {"NO_PROXY", "example.com"}},
                   std::nullopt,
                   "example.com",
                   ""},
        ChoiceCase{"HttpsProxyForHttps",
                   {{"http_proxy", "http://h:1"}, {"https_proxy", "http://s:1"}},
                   std::nullopt,
                   "example.com",
                   "http://s:1",
                   "https"},
        ChoiceCase{"UpperCaseHttpsProxy",
                   {{"HTTPS_PROXY", "http://s:1"}},
                   std::nullopt,
                   "example.com",
                   "http://s:1",
                   "HTTPS"},
        ChoiceCase{"AllProxyForHttpsWithoutHttpsProxy",
                   {{"http_proxy", "http://h:1"}, {"https_proxy", ""}, {"ALL_PROXY", "http://a:1"}},
                   std::nullopt,
                   "example.com",
                   "http://a:1",
                   "https"},
        ChoiceCase{"NoProxyNamesTheHost",
                   {{"http_proxy", "http://p:1"}, {"no_proxy", "example.com"}},
                   std::nullopt,
                   "www.example.com",
                   ""},
        ChoiceCase{"UpperCaseNoProxy",
                   {{"http_proxy", "http://p:1"}, {"NO_PROXY", "example.com"}},
                   std::nullopt,
                   "example.com",
                   ""},
        ChoiceCase{
            "LowerCaseNoProxyWins",
            {{"http_proxy", "http://p:1"}, {"no_proxy", "other.org"}, {"NO_PROXY", "example.com"}},
            std::nullopt,
            "example.com",
            "http://p:1"},
        ChoiceCase{"SettingOverVariables",
                   {{"http_proxy", "http://p:1"}, {"all_proxy", "http://a:1"}},
                   "http://set:8080",
                   "example.com",
                   "http://set:8080"},
        ChoiceCase{"NoProxyAppliesToTheSetting",
                   {{"no_proxy", "*"}},
                   "http://set:8080",
                   "example.com",
                   ""},
        ChoiceCase{
            "EmptySettingTurnsProxiesOff", {{"http_proxy", "http://p:1"}}, "", "example.com", ""}),
    agtest::CaseName<Choice::ParamType>);

// An HTTP proxy needs the full address in the request line to know where to forward a plain
// request. A SOCKS proxy only relays the connection, so the server behind it gets the usual path
// form.
TEST(ProxyChoice, AbsoluteFormForHttpProxiesOnly) {
    // An address without a scheme, like p:3128, counts as an HTTP proxy, and the scheme is
    // compared in any letter case.
    for (const std::string proxy : {"http://p:3128", "HTTPS://p:443", "p:3128"})
        EXPECT_TRUE(ProxyChoice::TakesAbsoluteForm(proxy)) << proxy;
    // Covers socks4a, socks5 and socks5h, one of them partly in upper case, so a check for a
    // single lower-case spelling would not pass.
    for (const std::string proxy : {"socks5://s:1080", "SOCKS4a://s", "socks5h://s"})
        EXPECT_FALSE(ProxyChoice::TakesAbsoluteForm(proxy)) << proxy;
}

} // namespace
