#include "albumgrab/HttpClient.h"
#include "albumgrab/PageText.h"
#include "common/core/AlbumRun.h"

#include "tests/support/CaseName.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/StringSink.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TlsLoopbackServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdlib.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using agtest::LoopbackServer;
using albumgrab::EIdProtocolReplyError;
using albumgrab::EIdSocketError;
using albumgrab::HttpClient;
using albumgrab::ReadWholeFile;
using Reply = LoopbackServer::Reply;
using Targets = std::vector<std::string>;
using agtest::ReadFile;
using agtest::WriteFile;

/// A private folder, removed with everything in it at the end of the test.
class FetchPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "agtest-fetch-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        pagePath = folder + "/page.tmp";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    /// The album run's page fetch through the program's requests.
    void FetchPage(const std::string& address, const std::string& path) {
        ag::FetchPage(getter, address, path);
    }

    LoopbackServer server;
    LoopbackServer other;
    HttpClient getter;
    std::string folder;
    std::string pagePath;
};

// --- One retry at the Location ------------------------------------------------------------

struct RedirectCase {
    const char* name;
    bool toOtherHost; ///< absolute Location on the other server, else a path on the same one
};

using agtest::PrintTo;

class RedirectTest : public FetchPageTest, public ::testing::WithParamInterface<RedirectCase> {};

TEST_P(RedirectTest, FollowedOnceWithTheSameReferer) {
    const bool toOther = GetParam().toOtherHost;
    LoopbackServer& target = toOther ? other : server;
    server.Add("/start",
               Reply::Redirect(302, toOther ? other.Base() + "/final" : "/final", "first body"));
    target.Add("/final", Reply::Ok("second body"));
    // A page goes with the Referer of the client's last request: here a photo's, elsewhere.
    LoopbackServer photos;
    photos.Add("/photo.jpg", Reply::Ok("jpeg"));
    agtest::StringSink photo;
    getter.Fetch(photos.Base() + "/photo.jpg", photo, "http://127.0.0.1/photo?id=7");
    FetchPage(server.Base() + "/start", pagePath);

    EXPECT_EQ(ReadFile(pagePath), "second body");
    if (toOther) {
        EXPECT_EQ(server.Targets(), Targets{"/start"});
        EXPECT_EQ(other.Targets(), Targets{"/final"});
    } else {
        EXPECT_EQ(server.Targets(), (Targets{"/start", "/final"}));
        EXPECT_EQ(other.Targets(), Targets{});
    }
    std::vector<LoopbackServer::Request> requests = server.Requests();
    for (const auto& request : other.Requests())
        requests.push_back(request);
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests)
        EXPECT_EQ(request.Header("Referer"), "http://127.0.0.1/photo?id=7") << request.target;
}

INSTANTIATE_TEST_SUITE_P(Cases, RedirectTest,
                         ::testing::Values(RedirectCase{"AbsoluteLocation", true},
                                           RedirectCase{"PathOnlyLocation", false}),
                         agtest::CaseName<RedirectCase>);

TEST_F(FetchPageTest, SecondRedirectFailsAfterTwoRequests) {
    server.Add("/a", Reply::Redirect(302, "/b", "first redirect"));
    server.Add("/b", Reply::Redirect(302, "/c", "second redirect"));
    server.Add("/c", Reply::Ok("never fetched"));
    try {
        FetchPage(server.Base() + "/a", pagePath);
        FAIL() << "no failure";
    } catch (const EIdProtocolReplyError& e) {
        EXPECT_STREQ(e.what(), "302 Found");
    }
    EXPECT_EQ(server.Targets(), (Targets{"/a", "/b"}));
    EXPECT_EQ(ReadFile(pagePath), "second redirect");
}

TEST_F(FetchPageTest, NotFoundMakesOneRequestAndTheNextFetchStartsAfresh) {
    server.Add("/missing", Reply::Status(404, "Not Found", "no such page, sorry"));
    server.Add("/ok", Reply::Ok("ok"));
    try {
        FetchPage(server.Base() + "/missing", pagePath);
        FAIL() << "no failure";
    } catch (const EIdProtocolReplyError& e) {
        EXPECT_STREQ(e.what(), "404 Not Found");
    }
    EXPECT_EQ(server.Targets(), Targets{"/missing"});
    EXPECT_EQ(ReadFile(pagePath), "no such page, sorry");

    FetchPage(server.Base() + "/ok", pagePath);
    EXPECT_EQ(ReadFile(pagePath), "ok");
}

TEST_F(FetchPageTest, NoAnswerLeavesAnEarlierLocationUnused) {
    server.Add("/moved", Reply::Redirect(302, "/target"));
    server.Add("/target", Reply::Redirect(302, "/third"));
    EXPECT_THROW(FetchPage(server.Base() + "/moved", pagePath), EIdProtocolReplyError);
    ASSERT_EQ(server.Targets(), (Targets{"/moved", "/target"}));

    // A port nobody listens on: the first request gets no answer at all.
    int port = 0;
    {
        LoopbackServer closed;
        port = closed.Port();
    }
    EXPECT_THROW(FetchPage("http://127.0.0.1:" + std::to_string(port) + "/album", pagePath),
                 EIdSocketError);
    EXPECT_EQ(server.Targets(), (Targets{"/moved", "/target"}));
}

struct ForbiddenCase {
    const char* name;
    bool file; ///< file:// Location, else ftp:// to the other server
};

class ForbiddenSchemeTest : public FetchPageTest,
                            public ::testing::WithParamInterface<ForbiddenCase> {};

TEST_P(ForbiddenSchemeTest, RedirectThereFailsWithoutRequest) {
    const std::string secret = folder + "/secret";
    WriteFile(secret, "secret");
    server.Add("/start", Reply::Redirect(
                             302, GetParam().file
                                      ? "file://" + secret
                                      : "ftp://127.0.0.1:" + std::to_string(other.Port()) + "/x"));
    EXPECT_THROW(FetchPage(server.Base() + "/start", pagePath), EIdSocketError);
    EXPECT_EQ(server.Targets(), Targets{"/start"});
    EXPECT_EQ(other.Connections(), 0);
    EXPECT_EQ(ReadFile(pagePath), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ForbiddenSchemeTest,
                         ::testing::Values(ForbiddenCase{"File", true},
                                           ForbiddenCase{"Ftp", false}),
                         agtest::CaseName<ForbiddenCase>);

// --- https is not given up ---------------------------------------------------------------

struct HttpsRedirectCase {
    const char* name;
    bool parallel; ///< as one request of GetParallel, else Fetch
    bool toHttp;   ///< the Location leads to the http server, else to the https one
};

class HttpsRedirect : public FetchPageTest,
                      public ::testing::WithParamInterface<HttpsRedirectCase> {};

TEST_P(HttpsRedirect, ToHttpIsRefusedWithoutARequest) {
    const HttpsRedirectCase& c = GetParam();
    agtest::TlsLoopbackServer secure;
    server.Add("/photo.jpg", Reply::Ok("plain"));
    secure.Add("photo.jpg", agtest::TlsLoopbackServer::Ok("secure"));
    const std::string target =
        c.toHttp ? server.Base() + "/photo.jpg" : secure.Base() + "/photo.jpg";
    secure.Add("moved.jpg", agtest::TlsLoopbackServer::Redirect(302, target));
    getter.SetTrustedCertificates(secure.CertificateFile());
    const std::string address = secure.Base() + "/moved.jpg";

    agtest::StringSink sink;
    std::string lastAddress;
    std::exception_ptr failure;
    if (c.parallel) {
        bool asked = false;
        getter.GetParallel(
            2,
            [&]() -> std::optional<HttpClient::ParallelRequest> {
                if (std::exchange(asked, true))
                    return std::nullopt;
                return HttpClient::ParallelRequest{address, "", &sink, &lastAddress};
            },
            [&](int, std::exception_ptr ended) { failure = ended; });
    } else {
        try {
            getter.Fetch(address, sink, "", &lastAddress);
        } catch (...) {
            failure = std::current_exception();
        }
    }

    EXPECT_EQ(lastAddress, target) << "the address the fetch ended at";
    if (c.toHttp) {
        ASSERT_TRUE(failure) << "followed to " << target;
        try {
            std::rethrow_exception(failure);
        } catch (const albumgrab::ERedirectRefused& refused) {
            EXPECT_STREQ(refused.what(), "перенаправление с https на http отклонено");
        } catch (const std::exception& other) {
            ADD_FAILURE() << "another failure: " << other.what();
        }
        EXPECT_TRUE(server.Targets().empty()) << "nothing is requested over http";
        EXPECT_EQ(sink.text, "");
    } else {
        EXPECT_FALSE(failure);
        EXPECT_EQ(sink.text, "secure");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HttpsRedirect,
                         ::testing::Values(HttpsRedirectCase{"ToHttp", false, true},
                                           HttpsRedirectCase{"ToHttpInParallel", true, true},
                                           HttpsRedirectCase{"ToHttps", false, false},
                                           HttpsRedirectCase{"ToHttpsInParallel", true, false}),
                         agtest::CaseName<HttpsRedirect::ParamType>);

TEST_F(FetchPageTest, PageFileThatCannotBeCreatedMakesNoRequest) {
    server.Add("/album", Reply::Ok("page"));
    const std::string path = folder + "/missing/page.tmp";
    try {
        FetchPage(server.Base() + "/album", path);
        FAIL() << "no failure";
    } catch (const ag::EFCreateError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + path);
    }
    EXPECT_EQ(server.Connections(), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// --- Reading the page back ----------------------------------------------------------------

struct TextCase {
    const char* name;
    std::string bytes;
    std::string text;
};

class ReadWholeFileTest : public FetchPageTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ReadWholeFileTest, TextModeReading) {
    WriteFile(pagePath, GetParam().bytes);
    EXPECT_EQ(ReadWholeFile(pagePath), GetParam().text);
}

std::string Repeat(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadWholeFileTest,
    ::testing::Values(TextCase{"CrLfBecomesLf", "<p>1</p>\r\n<p>2</p>\r\n", "<p>1</p>\n<p>2</p>\n"},
                      TextCase{"LoneCrDropped", "a\rb\r", "ab"},
                      TextCase{"CtrlZEndsText",
                               "ab\x1A"
                               "cd\r\n",
                               "ab"},
                      TextCase{"ZeroByteEndsText", std::string("ab\0cd", 5), "ab"},
                      TextCase{"CtrlZBeforeZero",
                               std::string("a\x1A"
                                           "b\0",
                                           4),
                               "a"},
                      TextCase{"Empty", "", ""},
                      TextCase{"Cp1251BytesUntouched", "\xC0\xEB\xFC\xE1\xEE\xEC \xFF",
                               "\xC0\xEB\xFC\xE1\xEE\xEC \xFF"},
                      TextCase{"LongerThanOneRead", Repeat("line\r\n", 40000),
                               Repeat("line\n", 40000)}),
    agtest::CaseName<TextCase>);

TEST_F(FetchPageTest, MissingFileReadsAsEmptyText) {
    EXPECT_EQ(ReadWholeFile(folder + "/absent.tmp"), "");
}

} // namespace
