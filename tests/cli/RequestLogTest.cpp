#include "common/cli/RequestLog.h"

#include "common/cli/ConsoleWindow.h"
#include "tests/cli/StringOutput.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

namespace {

using ag::cli::ConsoleWindow;
using ag::cli::RequestLog;
using namespace std::chrono_literals;

const std::string kRequestLine = "GET http://u:***@127.0.0.1:1/p?a=1 — 503 Service Unavailable, "
                                 "17 байт, 42 мс, новое соединение\n";
const std::string kRetryLine = "повтор через 2 с (попытка 2 из 4): 503 Service Unavailable\n";

struct LogCase {
    const char* name;
    bool live;
    bool quiet;
    bool verbose;
    /// What the output holds after a try's end and a wait, the status line aside.
    bool requestLine;
    bool retryLine;
};

using agtest::PrintTo;

class RequestLogLines : public testing::TestWithParam<LogCase> {};

TEST_P(RequestLogLines, ShowTriesWhenVerboseAndWaitsAlsoOnALiveLine) {
    const LogCase& c = GetParam();
    agtest::StringOutput out;
    ConsoleWindow window({"http://127.0.0.1:1/a/", "/tmp/photos", false}, out,
                         {c.live, [] { return 200; }, c.quiet}, [] { return 0; });
    RequestLog log(window, c.verbose);
    log.TryEnded({"GET", "http://u:secret@127.0.0.1:1/p?a=1", 503, "503 Service Unavailable", 17,
                  42ms, ag::RequestRecord::Connection::New});
    log.RetryWaiting({1500ms, 2, 4, "503 Service Unavailable"});
    const std::string shown = out.str();
    EXPECT_EQ(shown.find(kRequestLine) != std::string::npos, c.requestLine) << shown;
    EXPECT_EQ(shown.find(kRetryLine) != std::string::npos, c.retryLine) << shown;
    EXPECT_EQ(shown.find("secret"), std::string::npos) << shown;
    if (!c.requestLine && !c.retryLine) {
        EXPECT_EQ(shown, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, RequestLogLines,
                         testing::Values(LogCase{"Plain", false, false, false, false, false},
                                         LogCase{"PlainVerbose", false, false, true, true, true},
                                         LogCase{"Live", true, false, false, false, true},
                                         LogCase{"LiveVerbose", true, false, true, true, true},
                                         LogCase{"QuietLive", true, true, false, false, false},
                                         LogCase{"QuietVerbose", false, true, true, true, true}),
                         agtest::CaseName<LogCase>);

/// `times` copies of `text`.
std::string Repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// An address (a link, a redirect's target) and a reason phrase are the site's: each is cut to
// its first 300 characters and "…", an escape and a character never split.
TEST(RequestLog, LinesCutWhatCameFromTheNetworkKeepingItsEscapes) {
    agtest::StringOutput out;
    ConsoleWindow window({"http://127.0.0.1:1/a/", "/tmp/photos", false}, out,
                         {false, [] { return 80; }, false}, [] { return 0; });
    RequestLog log(window, true);
    // 13 characters before the pairs once the password is hidden (control bytes make the address
    // one no parser reads, so all before its "@" goes); 4 before them in the reasons.
    log.TryEnded({"GET", "http://u:secret@h/" + Repeated("я\x1b", 30000), 404,
                  "404 " + Repeated("Ж\a", 25000), 0, 3ms, ag::RequestRecord::Connection::New});
    log.RetryWaiting({1000ms, 2, 4, "503 " + Repeated("Ж\a", 25000)});
    EXPECT_EQ(out.str(), "GET http://***@h/" + Repeated("я\\033", 143) + "я… — 404 " +
                             Repeated("Ж\\007", 148) + "…, 0 байт, 3 мс, новое соединение\n" +
                             "повтор через 1 с (попытка 2 из 4): 503 " + Repeated("Ж\\007", 148) +
                             "…\n");
}

TEST(RequestLog, LinesGoAboveTheLiveStatusLineWhichIsDrawnAgain) {
    agtest::StringOutput out;
    auto clock = std::chrono::steady_clock::time_point{};
    ConsoleWindow window({"http://127.0.0.1:1/a/", "/tmp/photos", false}, out,
                         {true, [] { return 200; }, false, [&clock] { return clock += 1s; }},
                         [] { return 0; });
    RequestLog log(window, false);
    window.PhaseStarted(4);
    window.StatusChanged("S");
    log.RetryWaiting({1000ms, 3, 3, "Socket Error # 111 Connection refused"});
    EXPECT_EQ(out.str(), "\r[....................] 0/4 S\033[K\r\033[Kповтор через 1 с (попытка 3 "
                         "из 3): Socket Error # 111 Connection refused\n\r[....................] "
                         "0/4 S\033[K");
    // The bytes reach the live line.
    log.BytesReceived(2048);
    EXPECT_TRUE(out.str().ends_with("\r[....................] 0/4 2,0 КБ 1,0 КБ/с S\033[K"))
        << out.str();
}

} // namespace
