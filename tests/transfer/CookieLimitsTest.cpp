// The cookie store's limits: one Cookie line that fits, the caps on what sites set, and work
// that grows with a request's own cookies, not with the store.

#include "common/transfer/CookieOrigin.h"

#include "common/transfer/CookieStore.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ag::CookieStore;

const std::string kSiteLine = "example.com\tFALSE\t/\tFALSE\t0\t";

/// A cookie whose "name=value" takes `bytes` bytes: its file line, and as a Cookie line has it.
std::string LineOf(const std::string& name, std::size_t bytes, const std::string& path = "/") {
    return "example.com\tFALSE\t" + path + "\tFALSE\t0\t" + name + "\t" +
           std::string(bytes - name.size() - 1, 'v');
}
std::string PairOf(const std::string& name, std::size_t bytes) {
    return name + "=" + std::string(bytes - name.size() - 1, 'v');
}

ag::CookieOrigin Origin(const std::string& url) {
    return ag::CookieOrigin::Of(url).value();
}

struct FitRequest {
    std::string url;
    std::string cookies;
    std::vector<std::string> leftOut;
};

struct FitCase {
    const char* name;
    std::vector<std::string> file;
    std::vector<FitRequest> requests;
};

using agtest::PrintTo;

class CookieLine : public testing::TestWithParam<FitCase> {};

TEST_P(CookieLine, LeavesTheLargestOutUntilTheRestFit) {
    const FitCase& c = GetParam();
    CookieStore store(c.file);
    for (const FitRequest& request : c.requests) {
        const CookieStore::Header header = store.For(Origin(request.url));
        EXPECT_EQ(header.value, request.cookies);
        EXPECT_EQ(header.leftOut, request.leftOut);
        EXPECT_LE(("Cookie: " + header.value).size(), CookieStore::kMaxLineBytes);
    }
}

const std::string kHere = "http://example.com/";

INSTANTIATE_TEST_SUITE_P(
    Cases, CookieLine,
    testing::Values(
        // Told once: the second request leaves the same cookie out without a word.
        FitCase{"TwoLargeBesideASessionCookie",
                {kSiteLine + "sid\tabc", LineOf("big1", 5000), LineOf("big2", 5000)},
                {{kHere, "sid=abc; " + PairOf("big1", 5000), {"big2"}},
                 {kHere, "sid=abc; " + PairOf("big1", 5000), {}}}},
        FitCase{"LargestFirst",
                {LineOf("a", 3000), LineOf("b", 4000), LineOf("c", 2000), LineOf("d", 1000)},
                {{kHere,
                  PairOf("a", 3000) + "; " + PairOf("c", 2000) + "; " + PairOf("d", 1000),
                  {"b"}}}},
        // Eight of 1000 bytes fit (8022 bytes with "Cookie: "), nine do not; of equal ones
        // the later stored go first.
        FitCase{"AsManyAsItTakes",
                {LineOf("n0", 1000), LineOf("n1", 1000), LineOf("n2", 1000), LineOf("n3", 1000),
                 LineOf("n4", 1000), LineOf("n5", 1000), LineOf("n6", 1000), LineOf("n7", 1000),
                 LineOf("n8", 1000), LineOf("n9", 1000)},
                {{kHere,
                  PairOf("n0", 1000) + "; " + PairOf("n1", 1000) + "; " + PairOf("n2", 1000) +
                      "; " + PairOf("n3", 1000) + "; " + PairOf("n4", 1000) + "; " +
                      PairOf("n5", 1000) + "; " + PairOf("n6", 1000) + "; " + PairOf("n7", 1000),
                  {"n8", "n9"}}}},
        FitCase{"ExactlyAtTheLimit",
                {LineOf("edge", CookieStore::kMaxLineBytes - 8)},
                {{kHere, PairOf("edge", CookieStore::kMaxLineBytes - 8), {}}}},
        FitCase{"OneByteOver",
                {LineOf("over", CookieStore::kMaxLineBytes - 7), kSiteLine + "s\t1"},
                {{kHere, "s=1", {"over"}}}},
        // Only those that fit the request count: a large cookie of another path is no reason.
        FitCase{
            "OnlyThoseOfTheRequest",
            {LineOf("deep", 6000, "/deep"), LineOf("top", 5000)},
            {{kHere, PairOf("top", 5000), {}}, {kHere + "deep/x", PairOf("top", 5000), {"deep"}}}},
        FitCase{"EachNameOnce",
                {LineOf("big", 9000), LineOf("big", 9000, "/a"), LineOf("other", 9000, "/a")},
                {{kHere + "a/", "", {"big", "other"}}, {kHere, "", {}}}}),
    agtest::CaseName<CookieLine::ParamType>);

/// `count` Set-Cookie values, "<prefix><i>=v" for i from `first`.
std::vector<std::string> Named(const std::string& prefix, int first, int count,
                               const std::string& attributes = "") {
    std::vector<std::string> values;
    for (int i = first; i < first + count; ++i)
        values.push_back(prefix + std::to_string(i) + "=v" + attributes);
    return values;
}

/// The Cookie value of those values, in order.
std::string Joined(const std::vector<std::string>& values) {
    std::string joined;
    for (const std::string& value : values)
        joined += (joined.empty() ? "" : "; ") + value;
    return joined;
}

TEST(CookieCaps, KeepTheLatestFiftyThatSitesSetForADomain) {
    CookieStore store({kSiteLine + "f0\t1", kSiteLine + "f1\t1"});
    store.Receive(Origin(kHere), Named("c", 0, 30));
    store.Receive(Origin(kHere), Named("c", 30, 30));
    EXPECT_EQ(store.FromSites(), CookieStore::kMaxPerDomainFromSites);
    EXPECT_EQ(store.Size(), 52u);
    EXPECT_EQ(store.For(Origin(kHere)).value, "f0=1; f1=1; " + Joined(Named("c", 10, 50)));
}

TEST(CookieCaps, CountEachDomainApart) {
    CookieStore store({});
    const ag::CookieOrigin www = Origin("http://www.example.com/");
    store.Receive(www, Named("h", 0, 60));
    store.Receive(www, Named("d", 0, 60, "; Domain=example.com"));
    EXPECT_EQ(store.FromSites(), 2 * CookieStore::kMaxPerDomainFromSites);
    EXPECT_EQ(store.For(Origin("http://img.example.com/")).value, Joined(Named("d", 10, 50)));
}

TEST(CookieCaps, KeepTheLatest3000ThatSitesSetInAll) {
    CookieStore store({"h0.example\tFALSE\t/\tFALSE\t0\tmine\t1"});
    for (int host = 0; host < 70; ++host)
        store.Receive(Origin("http://h" + std::to_string(host) + ".example/"), Named("c", 0, 50));
    EXPECT_EQ(store.FromSites(), CookieStore::kMaxFromSites);
    EXPECT_EQ(store.Size(), CookieStore::kMaxFromSites + 1);
    // The first ten hosts' cookies went first; the file's cookie stays.
    EXPECT_EQ(store.For(Origin("http://h0.example/")).value, "mine=1");
    EXPECT_EQ(store.For(Origin("http://h9.example/")).value, "");
    EXPECT_EQ(store.For(Origin("http://h10.example/")).value, Joined(Named("c", 0, 50)));
    EXPECT_EQ(store.For(Origin("http://h69.example/")).value, Joined(Named("c", 0, 50)));
}

TEST(CookieCaps, TakeACookieSetAgainAsSetThen) {
    CookieStore store({kSiteLine + "login\told"});
    store.Receive(Origin(kHere), {"sid=1"});
    store.Receive(Origin(kHere), Named("o", 0, 49));
    // Set again, the session cookie is the latest; the file's cookie never counts.
    store.Receive(Origin(kHere), {"sid=2", "login=new"});
    store.Receive(Origin(kHere), Named("o", 49, 10));
    EXPECT_EQ(store.FromSites(), CookieStore::kMaxPerDomainFromSites);
    // In the line, each keeps the place it had when first set.
    EXPECT_EQ(store.For(Origin(kHere)).value, "login=new; sid=2; " + Joined(Named("o", 10, 49)));
}

TEST(CookieWork, LoadingLooksAtEachLineOnce) {
    constexpr int kNames = 20000;
    std::vector<std::string> lines;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < kNames; ++i)
            lines.push_back(kSiteLine + "c" + std::to_string(i) + "\t" + std::to_string(pass));
    CookieStore store(lines);
    EXPECT_EQ(store.Size(), static_cast<std::size_t>(kNames));
    // A search through the cookies before each line would look at 400 million.
    EXPECT_LE(store.Examined(), lines.size());
}

TEST(CookieWork, ARequestLooksAtItsOwnHostsCookiesAlone) {
    std::vector<std::string> file;
    for (int i = 0; i < 10; ++i)
        file.push_back(kSiteLine + "f" + std::to_string(i) + "\t1");
    CookieStore store(file);
    const auto examinedBy = [&store](const std::string& url) {
        const std::uint64_t before = store.Examined();
        store.For(Origin(url));
        return store.Examined() - before;
    };
    EXPECT_EQ(examinedBy(kHere), 10u);

    // 70 hosts that set 50 cookies each, then a site that sets 50 new ones in every answer.
    const std::uint64_t beforeFlood = store.Examined();
    int setCookies = 0;
    for (int host = 0; host < 70; ++host, setCookies += 50)
        store.Receive(Origin("http://h" + std::to_string(host) + ".example.com/"),
                      Named("c", 0, 50));
    for (int answer = 0; answer < 100; ++answer, setCookies += 50)
        store.Receive(Origin(kHere), Named("c", answer * 50, 50));
    EXPECT_EQ(store.FromSites(), CookieStore::kMaxFromSites);
    // Keeping the caps drops the earliest at once: a few looks per cookie, where a search of
    // the store would take up to 3,000 each.
    EXPECT_LE(store.Examined() - beforeFlood,
              CookieStore::kMaxPerDomainFromSites * static_cast<std::uint64_t>(setCookies));

    // The host's own cookies and those of the domains above it: not the 3,000 of the others.
    const std::uint64_t domainCookies = 10u + CookieStore::kMaxPerDomainFromSites;
    EXPECT_EQ(examinedBy(kHere), domainCookies);
    EXPECT_EQ(examinedBy("http://h69.example.com/"),
              domainCookies + CookieStore::kMaxPerDomainFromSites);
}

TEST(CookieWork, AnUnchangedStoreAnswersAgainWithoutLooking) {
    constexpr int kFile = 10000;
    std::vector<std::string> file;
    for (int i = 0; i < kFile; ++i)
        file.push_back(kSiteLine + "f" + std::to_string(i) + "\t1");
    CookieStore store(file);
    const auto examinedBy = [&store](const std::string& url, std::string* value = nullptr) {
        const std::uint64_t before = store.Examined();
        const CookieStore::Header header = store.For(Origin(url));
        if (value != nullptr)
            *value = header.value;
        return store.Examined() - before;
    };
    EXPECT_EQ(examinedBy(kHere + "photo/1.jpg"), static_cast<std::uint64_t>(kFile));
    // Another photo under the same cookie paths: the same cookies.
    std::string again;
    EXPECT_EQ(examinedBy(kHere + "photo/2.jpg", &again), 0u);
    EXPECT_EQ(again.substr(0, 10), "f0=1; f1=1");
    // A change of the store is seen at once.
    store.Receive(Origin(kHere), {"p=1; Path=/photo"});
    EXPECT_EQ(examinedBy(kHere + "photo/3.jpg", &again), kFile + 1u);
    EXPECT_EQ(again.substr(0, 5), "p=1; ");
    EXPECT_EQ(examinedBy(kHere + "other"), 0u + kFile + 1u);
    EXPECT_EQ(examinedBy(kHere + "photo/4.jpg"), 0u);
    // So is a cookie set again, and one taken away.
    store.Receive(Origin(kHere), {"p=2; Path=/photo"});
    examinedBy(kHere + "photo/5.jpg", &again);
    EXPECT_EQ(again.substr(0, 5), "p=2; ");
    store.Receive(Origin(kHere), {"f0=; Max-Age=0"});
    examinedBy(kHere + "photo/6.jpg", &again);
    EXPECT_EQ(again.substr(0, 10), "p=2; f1=1;");
}

} // namespace
