// -v: a line on standard error for every try of every request, and for every wait before a
// retry; without it, neither reaches a pipe.

#include "tests/cli/EndToEnd.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace clitest {
namespace {

/// One request line: "GET <address> — <status>, <n> байт, <n> мс, <connection>".
struct RequestLine {
    std::string method;
    std::string address;
    std::string status;
    std::size_t bytes;
    std::string connection;
};

std::vector<RequestLine> RequestLines(const std::string& err) {
    static const std::regex kLine(R"(^([A-Z]+) (\S+) — (\d{3} [^,]*|нет ответа), (\d+) байт, )"
                                  R"((\d+) мс, (новое соединение|соединение повторно|)"
                                  R"(соединения не было)$)");
    std::vector<RequestLine> lines;
    for (const std::string& line : Lines(err)) {
        std::smatch m;
        if (std::regex_match(line, m, kLine))
            lines.push_back({m[1], m[2], m[3], std::stoul(m[4]), m[6]});
    }
    return lines;
}

struct VerboseEnd {
    /// True when later requests reuse kept connections; false when each opens its own.
    bool reusesConnections;
};

struct VerboseRow {
    std::string name;
    QStringList siteOptions = {};
    QStringList options = {}; ///< given before the album address
    bool verbose = true;
    /// Photo 3 fails once, and is tried again: its first try's status as the line shows it.
    std::optional<std::string> retried = {};
    /// The end of the wait's line: the failure of the try before (any, when empty).
    std::string waitReason = {};
    std::optional<VerboseEnd> albumgrab = {};
    std::optional<VerboseEnd> legacy = {};
};

class Verbose : public ProgramTable<VerboseRow> {};

TEST_P(Verbose, EveryTryAndEveryWaitGetsALine) {
    const VerboseRow& c = Case();
    SampleSiteProcess site(c.siteOptions);
    const auto result = clitest::Run(
        TheProgram().exe,
        c.options + QStringList{Q(AlbumAddress(TheProgram(), site.Base())), Q(PhotoFolder())},
        HeadlessEnvironment(site.Base()));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Готово. Скачано 25 изображений\n");
    ExpectFolderHolds(PhotoFolder(), ExpectedFiles(25));

    const std::vector<RequestLine> requests = RequestLines(result.err);
    const std::vector<std::string> lines = Lines(result.err);
    const std::string retryLine = "повтор через 1 с (попытка 2 из 4): ";
    if (!c.verbose) {
        EXPECT_TRUE(requests.empty()) << result.err;
        EXPECT_EQ(result.err.find("повтор через"), std::string::npos) << result.err;
        return;
    }
    ASSERT_FALSE(requests.empty()) << result.err;
    EXPECT_EQ(requests.front().connection, "новое соединение")
        << "the first request opens a connection";
    EXPECT_EQ(requests.front().status, "200 OK");
    for (const RequestLine& line : requests)
        EXPECT_EQ(line.method, "GET") << line.address;
    bool reused = false;
    for (const RequestLine& line : requests)
        reused = reused || line.connection == "соединение повторно";
    EXPECT_EQ(reused, Expected().reusesConnections) << result.err;

    for (int number = 1; number <= 25; ++number) {
        const std::string address = PhotoAddressOf(TheProgram(), site.Base(), number);
        std::vector<RequestLine> tries;
        for (const RequestLine& line : requests)
            if (line.address == address)
                tries.push_back(line);
        const bool retried = c.retried && number == 3;
        ASSERT_EQ(tries.size(), retried ? 2u : 1u) << address << "\n" << result.err;
        if (retried) {
            EXPECT_EQ(tries.front().status, *c.retried);
        }
        EXPECT_EQ(tries.back().status, "200 OK") << address;
        EXPECT_EQ(tries.back().bytes, DefaultAlbum().At(number - 1).jpeg.size()) << address;
    }
    // The wait's line comes between the failed try's line and the next try's.
    const auto at = [&](const std::string& text) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos)
                return static_cast<long>(i);
        return -1L;
    };
    if (c.retried) {
        const std::string photo = PhotoAddressOf(TheProgram(), site.Base(), 3);
        const long failed = at(" " + photo + " — " + *c.retried + ",");
        const long wait = at(retryLine + c.waitReason);
        const long stored = at(" " + photo + " — 200 OK");
        EXPECT_LT(failed, wait) << result.err;
        EXPECT_LT(wait, stored) << result.err;
        EXPECT_GE(failed, 0) << result.err;
    } else {
        EXPECT_EQ(result.err.find("повтор через"), std::string::npos) << result.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Verbose,
                         testing::ValuesIn(ForEachProgram(std::vector<VerboseRow>{
                             {.name = "EveryRequest",
                              .options = {"-v"},
                              .albumgrab = VerboseEnd{true},
                              .legacy = VerboseEnd{false}},
                             {.name = "LongOptionAndParallelPhotos",
                              .options = {"--verbose", "-j", "4"},
                              .albumgrab = VerboseEnd{true}},
                             {.name = "RetriedPhoto",
                              .siteOptions = {"--flaky-photo", "3"},
                              .options = {"-v", "--retries", "3"},
                              .retried = "503 Service Unavailable",
                              .waitReason = "503 Service Unavailable",
                              .albumgrab = VerboseEnd{true},
                              .legacy = VerboseEnd{false}},
                             // The try whose connection dropped halfway names its connection too.
                             {.name = "DroppedTry",
                              .siteOptions = {"--flaky-photo", "3", "--flaky-status", "0"},
                              .options = {"-v", "--retries", "3"},
                              .retried = "нет ответа",
                              .albumgrab = VerboseEnd{true},
                              .legacy = VerboseEnd{false}},
                             {.name = "NotVerboseToAPipe",
                              .siteOptions = {"--flaky-photo", "3"},
                              .options = {"--retries", "3"},
                              .verbose = false,
                              .albumgrab = VerboseEnd{true},
                              .legacy = VerboseEnd{false}},
                         })),
                         agtest::CaseName<Verbose::ParamType>);

TEST(VerboseAddress, PasswordOfTheAlbumAddressIsHidden) {
    if (kAlbumgrab.exe.empty())
        GTEST_SKIP() << "albumgrab is not built";
    QTemporaryDir dir;
    SampleSiteProcess site;
    std::string album = AlbumAddress(kAlbumgrab, site.Base());
    album.insert(album.find("//") + 2, "vasya:secret@");
    const auto result = clitest::Run(kAlbumgrab.exe, {"-v", Q(album), dir.path() + "/photos"},
                                     HeadlessEnvironment(site.Base()));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Searches all of standard error, not just the request lines.
    EXPECT_EQ(result.err.find("secret"), std::string::npos) << result.err;
    const std::vector<RequestLine> requests = RequestLines(result.err);
    ASSERT_FALSE(requests.empty()) << result.err;
    // The user name stays and the password turns into three asterisks, which shows that the
    // address was masked and not merely left out.
    EXPECT_TRUE(requests.front().address.starts_with("http://vasya:***@")) << result.err;
}

} // namespace
} // namespace clitest
