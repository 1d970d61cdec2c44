// The cookie store alone: which cookies of a cookies file and of answers go to which request.

#include "common/transfer/CookieStore.h"

#include "common/transfer/CookieOrigin.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

/// The store's clock in these cases: 2023-11-14.
constexpr std::int64_t kNow = 1'700'000'000;

/// An answer to a request for `url` that sets cookies, `later` seconds after the one before.
struct Answer {
    // Parsed by OriginOf, so it must be an address that CookieOrigin::Of accepts. Its path matters
    // as well as its host: a cookie without a usable Path attribute takes its path from here, so
    // one set at /album/7 goes to /album and below.
    std::string url;
    // One Set-Cookie value per string, without the header's name. All of them reach the store in a
    // single Receive call, in this order.
    std::vector<std::string> setCookies;
    std::int64_t later = 0;
};

/// A request for `url`, `later` seconds after the step before, and the Cookie value it gets.
struct Sent {
    std::string url;
    // Compared as a whole, so the order of the cookies and the "; " between them count. Empty
    // means that no cookie may go.
    std::string cookies;
    // Added to the running clock, not to kNow: steps of 59 and 1 ask at kNow + 59 and kNow + 60.
    std::int64_t later = 0;
};

// One row of the tables below. The store is built from `file`, then takes all `answers`, then is
// asked for all `requests`, so a row cannot place an answer between two requests.
struct ScopeCase {
    const char* name;
    // Lines of a Netscape cookies file without their line ends. The tab-separated fields are
    // domain, subdomain flag, path, secure flag, expiry in Unix seconds (0 for a session cookie),
    // name and value.
    std::vector<std::string> file;
    std::vector<Answer> answers;
    std::vector<Sent> requests;
};

using agtest::PrintTo;

ag::CookieOrigin OriginOf(const std::string& url) {
    const std::optional<ag::CookieOrigin> origin = ag::CookieOrigin::Of(url);
    // An ASSERT_ macro would not compile here, as it returns without a value. This one records the
    // failure and lets the function go on.
    EXPECT_TRUE(origin.has_value()) << url;
    // A url that failed the check yields a default origin, so an empty optional is never
    // dereferenced.
    return origin.value_or(ag::CookieOrigin{});
}

// Holds no state of its own. The two instantiations below, for lines of a file and for answers,
// run through the same test body.
class CookieScope : public testing::TestWithParam<ScopeCase> {};

TEST_P(CookieScope, SendsEachCookieWhereItBelongs) {
    const ScopeCase& c = GetParam();
    std::int64_t now = kNow;
    // The store asks the lambda for the time, and the lambda reads `now` by reference, so adding
    // to `now` is all it takes to move the store's clock. `now` is declared first because it must
    // outlive the store.
    ag::CookieStore store(c.file, [&now] { return now; });
    for (const Answer& answer : c.answers) {
        // The clock moves before the answer is handed over, so the answer arrives at the later
        // time.
        now += answer.later;
        store.Receive(OriginOf(answer.url), answer.setCookies);
    }
    for (const Sent& request : c.requests) {
        // Goes on from where the answers left the clock. A cookie received at kNow with Max-Age=60
        // is still sent at kNow + 59 and is gone at kNow + 60.
        now += request.later;
        const ag::CookieStore::Header header = store.For(OriginOf(request.url));
        EXPECT_EQ(header.value, request.cookies) << request.url;
        // Holds in every row, also where cookies are withheld: one that is expired, out of scope
        // or refused must not be reported as left out.
        EXPECT_TRUE(header.leftOut.empty()) << request.url;
    }
}

// The first five fields of a host-only line for example.com: path /, not secure, no expiry. A row
// appends the name, a tab and the value; the name alone, as in kSite + "empty", is read as an
// empty value.
const std::string kSite = "example.com\tFALSE\t/\tFALSE\t0\t";

// Longer paths go first and equal ones keep file order: /album/7, /album, then the two at / give
// "d=4; b=2; a=1; c=3". A later line with the same name, domain and path replaces the value but
// keeps the place, so a=3 still stands before b=2. A CR that ends the line is dropped (f=6), while
// a control byte elsewhere in the name or value refuses the line. The string holding a NUL needs
// its explicit length of 5, or it would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    FileLines, CookieScope,
    testing::Values(
        ScopeCase{"HostOnlyGoesToItsHostAlone",
                  {kSite + "a\t1"},
                  {},
                  {{"http://example.com/", "a=1"},
                   {"http://www.example.com/", ""},
                   {"http://example.org/", ""}}},
        ScopeCase{"DomainGoesBelowItButNotToALookAlike",
                  {".example.com\tTRUE\t/\tFALSE\t0\ta\t1"},
                  {},
                  {{"http://example.com/", "a=1"},
                   {"http://img.www.example.com/x", "a=1"},
                   {"http://evilexample.com/", ""},
                   {"http://example.com.evil.org/", ""}}},
        ScopeCase{"HostInAnyLetterCase",
                  {"Example.COM\tFALSE\t/\tFALSE\t0\ta\t1"},
                  {},
                  {{"http://EXAMPLE.com/", "a=1"}}},
        ScopeCase{"NoDomainAboveAnAddress",
                  {".0.0.1\tTRUE\t/\tFALSE\t0\ta\t1", "127.0.0.1\tFALSE\t/\tFALSE\t0\tb\t2"},
                  {},
                  {{"http://127.0.0.1:8080/", "b=2"}}},
        ScopeCase{"PathAndItsSubpathsOnly",
                  {"example.com\tFALSE\t/album\tFALSE\t0\ta\t1"},
                  {},
                  {{"http://example.com/album", "a=1"},
                   {"http://example.com/album/7?page=2", "a=1"},
                   {"http://example.com/albums", ""},
                   {"http://example.com/", ""}}},
        ScopeCase{"SecureOverHttpsOrToTheMachineItself",
                  {"example.com\tFALSE\t/\tTRUE\t0\ts\t1", "localhost\tFALSE\t/\tTRUE\t0\ts\t2",
                   "127.0.0.1\tFALSE\t/\tTRUE\t0\ts\t3", "::1\tFALSE\t/\tTRUE\t0\ts\t4"},
                  {},
                  {{"http://example.com/", ""},
                   {"https://example.com/", "s=1"},
                   {"http://localhost:81/", "s=2"},
                   {"http://127.0.0.1/", "s=3"},
                   {"http://[::1]:81/", "s=4"}}},
        ScopeCase{"ExpiredLeftOut",
                  {kSite + "session\t1", "example.com\tFALSE\t/\tFALSE\t4102444800\tlasting\t2",
                   "example.com\tFALSE\t/\tFALSE\t1000000000\texpired\t3"},
                  {},
                  {{"http://example.com/", "session=1; lasting=2"}}},
        ScopeCase{"ExpiresDuringTheRun",
                  {"example.com\tFALSE\t/\tFALSE\t1700000060\tshort\t1"},
                  {},
                  {{"http://example.com/", "short=1", 59}, {"http://example.com/", "", 1}}},
        ScopeCase{"HttpOnlyLinesCountOtherCommentsDoNot",
                  {"# Netscape HTTP Cookie File", "#HttpOnly_example.com\tFALSE\t/\tFALSE\t0\th\t1",
                   "# example.com\tFALSE\t/\tFALSE\t0\tcommented\t2", "", "SESS", "ALL",
                   "Set-Cookie: x=1", "example.com\tFALSE\t/\tFALSE\tsoon\tbadexpiry\t3",
                   "example.com\tFALSE\t/\tFALSE\t0\tmany\t4\textra",
                   "example.com\tFALSE\t/\tFALSE\t0\t\t5", kSite + "empty"},
                  {},
                  {{"http://example.com/", "h=1; empty="}}},
        // A CR or LF inside a field would start a header line of the cookie's making.
        ScopeCase{"ControlBytesRefused",
                  {kSite + "a\t1\rX-Injected: yes", kSite + "b\t2\nX-Injected: yes",
                   kSite + "c\r\t3", kSite + std::string("d\t4\0x", 5), kSite + "e\t5\x7f",
                   kSite + "f\t6\r"},
                  {},
                  {{"http://example.com/", "f=6"}}},
        ScopeCase{"LongerPathFirstThenFileOrder",
                  {kSite + "a\t1", "example.com\tFALSE\t/album\tFALSE\t0\tb\t2",
                   ".example.com\tTRUE\t/\tFALSE\t0\tc\t3",
                   "example.com\tFALSE\t/album/7\tFALSE\t0\td\t4"},
                  {},
                  {{"http://example.com/album/7/x", "d=4; b=2; a=1; c=3"}}},
        ScopeCase{"LaterLineOfTheSameCookieCounts",
                  {kSite + "a\t1", kSite + "b\t2", kSite + "a\t3",
                   "example.com\tFALSE\t/x\tFALSE\t0\ta\t4"},
                  {},
                  {{"http://example.com/x", "a=4; a=3; b=2"}}}),
    agtest::CaseName<CookieScope::ParamType>);

// Name and value together may take 4096 bytes, the "=" not counted: "fits" has 4 + 4092 and is
// kept, "big" has 3 + 4094 = 4097 and is refused. A Max-Age that is no number is ignored, so c=3
// stays as a session cookie, while zero or less removes the cookie or keeps it from being stored.
// A replaced cookie keeps its place and a new one goes to the end: "a=9; b=2; c=3".
INSTANTIATE_TEST_SUITE_P(
    Answers, CookieScope,
    testing::Values(
        ScopeCase{"HostOnlyAtTheDefaultPath",
                  {},
                  {{"http://example.com/album/7", {"s=1"}}},
                  {{"http://example.com/album/8", "s=1"},
                   {"http://example.com/album", "s=1"},
                   {"http://example.com/", ""},
                   {"http://www.example.com/album/8", ""}}},
        ScopeCase{"DomainAndPathAttributes",
                  {},
                  {{"http://www.example.com/a/b",
                    {" s = 1 ; Domain=.Example.com; Path=/", "p=2; path=/a/b/c"}}},
                  {{"http://img.example.com/", "s=1"},
                   {"http://www.example.com/a/b/c/d", "p=2; s=1"},
                   {"http://evilexample.com/", ""}}},
        ScopeCase{"PathNotStartingWithSlashIsTheDefault",
                  {},
                  {{"http://example.com/a/b", {"s=1; Path=x"}}},
                  {{"http://example.com/a/z", "s=1"}, {"http://example.com/", ""}}},
        // No site sets cookies for another, for a public suffix or above an address.
        ScopeCase{"ForeignDomainsRefused",
                  {},
                  {{"http://example.com/",
                    {"a=1; Domain=other.org", "b=2; Domain=com", "c=3; Domain=www.example.com",
                     "d=4; Domain=ample.com"}},
                   {"http://127.0.0.1/", {"e=5; Domain=0.0.1"}},
                   {"http://photos.github.io/", {"f=6; Domain=github.io"}}},
                  {{"http://other.org/", ""},
                   {"http://x.com/", ""},
                   {"http://www.example.com/", ""},
                   {"http://ample.com/", ""},
                   {"http://0.0.1/", ""},
                   {"http://other.github.io/", ""}}},
        ScopeCase{"OfOneHostNotSentToAnother",
                  {},
                  {{"http://127.0.0.1:8080/jump", {"s=1; Path=/"}}},
                  {{"http://localhost:8080/", ""}, {"http://127.0.0.1:9090/", "s=1"}}},
        ScopeCase{
            "SecureOnlyFromASecureOrigin",
            {},
            {{"http://example.com/", {"a=1; Secure"}}, {"https://example.com/", {"b=2; Secure"}}},
            {{"http://example.com/", ""}, {"https://example.com/", "b=2"}}},
        ScopeCase{"NoOverwritingASecureCookieOverHttp",
                  {"example.com\tFALSE\t/\tTRUE\t0\ts\t1"},
                  {{"http://example.com/", {"s=2"}}},
                  {{"https://example.com/", "s=1"}}},
        ScopeCase{"ReplacedInItsPlace",
                  {kSite + "a\t1", kSite + "b\t2"},
                  {{"http://example.com/", {"a=9", "c=3; HttpOnly"}}},
                  {{"http://example.com/", "a=9; b=2; c=3"}}},
        ScopeCase{
            "RemovedByMaxAgeOrAPastExpires",
            {kSite + "a\t1", kSite + "b\t2", kSite + "c\t3"},
            {{"http://example.com/",
              {"a=; Max-Age=0", "b=x; Expires=Thu, 01 Jan 1970 00:00:01 GMT", "d=4; Max-Age=-5"}}},
            {{"http://example.com/", "c=3"}}},
        ScopeCase{
            "MaxAgeWinsOverExpires",
            {},
            {{"http://example.com/",
              {"a=1; Max-Age=60; Expires=Thu, 01 Jan 1970 00:00:01 GMT",
               "b=2; Expires=Fri, 01 Jan 2100 00:00:00 GMT", "c=3; Max-Age=soon"}}},
            {{"http://example.com/", "a=1; b=2; c=3", 59}, {"http://example.com/", "b=2; c=3", 1}}},
        ScopeCase{"MalformedRefused",
                  {},
                  {{"http://example.com/",
                    {"novalue", "=nameless", "  =x", "a=1\rX-Injected: yes", "b\x01=2",
                     std::string("c=3; Path=/\0x", 13), "d=4; Path=/\rX-Injected: yes",
                     "big=" + std::string(4094, 'v'), "fits=" + std::string(4092, 'v')}}},
                  {{"http://example.com/", "fits=" + std::string(4092, 'v')}}}),
    agtest::CaseName<CookieScope::ParamType>);

} // namespace
