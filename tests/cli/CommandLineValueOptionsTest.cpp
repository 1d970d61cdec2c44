#include "tests/cli/CommandLineOptionsTest.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using ag::cli::test::kAlbum;
using ag::cli::test::kFolder;
using ag::cli::test::ParseAs;

// --- The list of albums ---------------------------------------------------------------------

struct InputFileCase {
    std::string name;
    bool skipOption;
    std::vector<std::string> arguments; ///< "@" stands for the list file's path
    std::string list;                   ///< the file's text
    std::vector<std::string> albums;
    bool listOnly = false;
};

using agtest::PrintTo;

class InputFileTest : public testing::TestWithParam<InputFileCase> {
protected:
    void SetUp() override {
        char path[] = "/tmp/albumgrab-list-XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        path_ = path;
        const std::string& list = GetParam().list;
        ASSERT_EQ(write(fd, list.data(), list.size()), static_cast<ssize_t>(list.size()));
        close(fd);
    }
    void TearDown() override {
        if (!path_.empty())
            unlink(path_.c_str());
    }
    std::string path_;
};

TEST_P(InputFileTest, ReadsTheAlbumsOfTheList) {
    const InputFileCase& c = GetParam();
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) {
        const auto at = argument.find('@');
        arguments.push_back(at == std::string::npos
                                ? argument
                                : argument.substr(0, at) + path_ + argument.substr(at + 1));
    }
    const auto parsed = ParseAs(c.skipOption, arguments);
    ASSERT_TRUE(parsed.invocation.has_value()) << parsed.err;
    EXPECT_EQ(parsed.invocation->inputFile, path_);
    ASSERT_NE(parsed.invocation->albumList, nullptr);
    std::vector<std::string> albums;
    while (const auto entry = parsed.invocation->albumList->Next())
        albums.push_back(entry->address);
    EXPECT_EQ(albums, c.albums);
    EXPECT_EQ(parsed.invocation->album, "");
    EXPECT_EQ(parsed.invocation->folder, kFolder);
    EXPECT_EQ(parsed.invocation->listOnly, c.listOnly);
}

const std::string kList = "# albums\n"
                          "  http://h/users/u/1/ \t\r\n"
                          "\n"
                          " \t \n"
                          "not an address\n"
                          "  # kept out\n"
                          "#http://h/users/u/2/\n"
                          "http://h/album.php?id=3"; // no line end at the end
const std::vector<std::string> kListed{"http://h/users/u/1/", "not an address",
                                       "http://h/album.php?id=3"};

INSTANTIATE_TEST_SUITE_P(
    Cases, InputFileTest,
    testing::Values(
        InputFileCase{"ShortOption", true, {"-i", "@", kFolder}, kList, kListed},
        InputFileCase{
            "LongOptionWithEqualsLegacy", false, {"--input-file=@", kFolder}, kList, kListed},
        InputFileCase{"AfterTheFolderWithGetUrls",
                      true,
                      {kFolder, "-g", "--input", "@"},
                      kList,
                      kListed,
                      true},
        InputFileCase{"EmptyList", false, {"-i", "@", kFolder}, "", {}},
        InputFileCase{"OnlyComments", true, {"-i@", kFolder}, "#a\n\n#b\n", {}}),
    agtest::CaseName<InputFileCase>);

// --- The proxy option -----------------------------------------------------------------------

struct ProxyOptionCase {
    std::string name;
    bool skipOption;
    std::vector<std::string> arguments; ///< after the program's name
    int exitStatus;                     ///< -1: a job is to run
    std::optional<std::string> proxy = {};
};

class ProxyOptionTest : public testing::TestWithParam<ProxyOptionCase> {};

TEST_P(ProxyOptionTest, KeepsTheValueAsTypedEvenEmpty) {
    const ProxyOptionCase& c = GetParam();
    const auto parsed = ParseAs(c.skipOption, c.arguments);
    if (c.exitStatus >= 0) {
        EXPECT_FALSE(parsed.invocation.has_value());
        EXPECT_EQ(parsed.exitStatus, c.exitStatus);
        EXPECT_NE(parsed.err.find("proxy"), std::string::npos) << parsed.err;
        return;
    }
    ASSERT_TRUE(parsed.invocation.has_value()) << parsed.err;
    EXPECT_EQ(parsed.invocation->proxy, c.proxy);
    EXPECT_EQ(parsed.invocation->album, "http://h/users/u/1/");
    EXPECT_EQ(parsed.invocation->folder, "Фото/альбом");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyOptionTest,
    testing::Values(ProxyOptionCase{"NotGiven", true, {kAlbum, kFolder}, -1, std::nullopt},
                    ProxyOptionCase{"Given",
                                    true,
                                    {"--proxy", "http://127.0.0.1:3128", kAlbum, kFolder},
                                    -1,
                                    "http://127.0.0.1:3128"},
                    ProxyOptionCase{"WithEqualsAfterTheArguments",
                                    false,
                                    {kAlbum, kFolder, "--proxy=socks5://127.0.0.1:1080"},
                                    -1,
                                    "socks5://127.0.0.1:1080"},
                    ProxyOptionCase{
                        "EmptyTurnsProxiesOff", false, {"--proxy", "", kAlbum, kFolder}, -1, ""},
                    ProxyOptionCase{"EmptyWithEquals", true, {"--proxy=", kAlbum, kFolder}, -1, ""},
                    ProxyOptionCase{"MissingValue", true, {kAlbum, kFolder, "--proxy"}, 2}),
    agtest::CaseName<ProxyOptionCase>);

// --- The retries option ---------------------------------------------------------------------

struct RetriesCase {
    std::string name;
    std::vector<std::string> arguments; ///< after the program's name
    int exitStatus;                     ///< -1: a job is to run
    int retries = 0;
};

class RetriesOptionTest : public testing::TestWithParam<RetriesCase> {};

TEST_P(RetriesOptionTest, TakesAWholeNumberWithinTheBound) {
    const RetriesCase& c = GetParam();
    for (bool skipOption : {true, false}) {
        const auto parsed = ParseAs(skipOption, c.arguments);
        if (c.exitStatus >= 0) {
            EXPECT_FALSE(parsed.invocation.has_value());
            EXPECT_EQ(parsed.exitStatus, c.exitStatus);
            EXPECT_NE(parsed.err.find("retries"), std::string::npos) << parsed.err;
            continue;
        }
        ASSERT_TRUE(parsed.invocation.has_value()) << parsed.err;
        EXPECT_EQ(parsed.invocation->retries, c.retries);
        EXPECT_EQ(parsed.invocation->folder, "Фото/альбом");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RetriesOptionTest,
    testing::Values(RetriesCase{"NotGiven", {kAlbum, kFolder}, -1, 0},
                    RetriesCase{"Given", {"--retries", "3", kAlbum, kFolder}, -1, 3},
                    RetriesCase{
                        "WithEqualsAfterTheArguments", {kAlbum, kFolder, "--retries=0"}, -1, 0},
                    RetriesCase{"AtTheBound", {"--retries", "100", kAlbum, kFolder}, -1, 100},
                    RetriesCase{"PastTheBound", {"--retries", "101", kAlbum, kFolder}, 2},
                    RetriesCase{"Negative", {"--retries=-1", kAlbum, kFolder}, 2},
                    RetriesCase{"NoNumber", {"--retries", "two", kAlbum, kFolder}, 2},
                    RetriesCase{"Empty", {"--retries=", kAlbum, kFolder}, 2},
                    RetriesCase{"MissingValue", {kAlbum, kFolder, "--retries"}, 2}),
    agtest::CaseName<RetriesCase>);

// --- The jobs option ------------------------------------------------------------------------

struct JobsCase {
    std::string name;
    bool hasOption; ///< the current program has it, the legacy one does not
    std::vector<std::string> arguments;
    int exitStatus; ///< -1: a job is to run
    int width = 1;
};

class JobsOptionTest : public testing::TestWithParam<JobsCase> {};

TEST_P(JobsOptionTest, TakesOneToSixteen) {
    const JobsCase& c = GetParam();
    const auto parsed = ParseAs(c.hasOption, c.arguments);
    if (c.exitStatus >= 0) {
        EXPECT_FALSE(parsed.invocation.has_value());
        EXPECT_EQ(parsed.exitStatus, c.exitStatus);
        EXPECT_NE(parsed.err.find("j"), std::string::npos) << parsed.err;
        return;
    }
    ASSERT_TRUE(parsed.invocation.has_value()) << parsed.err;
    EXPECT_EQ(parsed.invocation->width, c.width);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JobsOptionTest,
    testing::Values(JobsCase{"NotGiven", true, {kAlbum, kFolder}, -1, 1},
                    JobsCase{"Short", true, {"-j", "8", kAlbum, kFolder}, -1, 8},
                    JobsCase{"Long", true, {kAlbum, kFolder, "--jobs=16"}, -1, 16},
                    JobsCase{"One", true, {"--jobs", "1", kAlbum, kFolder}, -1, 1},
                    JobsCase{"Zero", true, {"-j", "0", kAlbum, kFolder}, 2},
                    JobsCase{"PastTheBound", true, {"-j", "17", kAlbum, kFolder}, 2},
                    JobsCase{"NoNumber", true, {"--jobs", "many", kAlbum, kFolder}, 2},
                    JobsCase{"LegacyHasNone", false, {"-j", "4", kAlbum, kFolder}, 2},
                    JobsCase{"Attached", true, {"-j3", kAlbum, kFolder}, -1, 3},
                    JobsCase{"MissingValue", true, {kAlbum, kFolder, "-j"}, 2},
                    JobsCase{"SignedNumber", true, {"--jobs=+4", kAlbum, kFolder}, 2},
                    JobsCase{"LegacyNotGiven", false, {kAlbum, kFolder}, -1, 1}),
    agtest::CaseName<JobsCase>);

// --- The options of the requests: cookies, pacing, time limits ------------------------------

/// Stands in an argument list for a file made by the test.
const std::string kCookiesArg = "@cookies";     ///< a readable cookies file
const std::string kMissingArg = "@missing";     ///< a file that does not exist
const std::string kDirectoryArg = "@directory"; ///< a folder

struct RequestOptionsCase {
    std::string name;
    std::vector<std::string> arguments; ///< after the program's name
    int exitStatus;                     ///< -1: a job is to run
    /// For bad usage: what the message names; for a job: what it gets.
    std::string errorPart = {};
    std::chrono::milliseconds wait{0};
    std::int64_t limitRate = 0;
    std::optional<std::chrono::milliseconds> timeout = {};
    std::optional<std::chrono::milliseconds> connectTimeout = {};
    bool cookies = false;
};

const std::string kCookiesText = "# Netscape HTTP Cookie File\r\n"
                                 "127.0.0.1\tFALSE\t/\tFALSE\t0\tpass\tsesame\n"
                                 "\n"
                                 "127.0.0.1\tFALSE\t/\tFALSE\t0\tlast\tline";
/// The file's lines, each without its line end.
const std::vector<std::string> kCookiesLines{"# Netscape HTTP Cookie File",
                                             "127.0.0.1\tFALSE\t/\tFALSE\t0\tpass\tsesame", "",
                                             "127.0.0.1\tFALSE\t/\tFALSE\t0\tlast\tline"};

class RequestOptionsTest : public testing::TestWithParam<RequestOptionsCase> {
protected:
    void SetUp() override {
        char name[] = "/tmp/cookies-test-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        std::ofstream(dir_ + "/cookies.txt") << kCookiesText;
    }
    void TearDown() override {
        unlink((dir_ + "/cookies.txt").c_str());
        rmdir(dir_.c_str());
    }
    std::vector<std::string> Arguments() const {
        std::vector<std::string> arguments = GetParam().arguments;
        for (std::string& argument : arguments) {
            for (const auto& [stand, path] :
                 {std::pair{kCookiesArg, dir_ + "/cookies.txt"},
                  std::pair{kMissingArg, dir_ + "/absent.txt"}, std::pair{kDirectoryArg, dir_}})
                if (const auto at = argument.find(stand); at != std::string::npos)
                    argument.replace(at, stand.size(), path);
        }
        return arguments;
    }
    std::string dir_;
};

TEST_P(RequestOptionsTest, TakeTheirValuesOrAreBadUsage) {
    using namespace std::chrono_literals;
    const RequestOptionsCase& c = GetParam();
    for (bool skipOption : {true, false}) {
        const auto parsed = ParseAs(skipOption, Arguments());
        if (c.exitStatus >= 0) {
            EXPECT_FALSE(parsed.invocation.has_value());
            EXPECT_EQ(parsed.exitStatus, c.exitStatus);
            EXPECT_NE(parsed.err.find(c.errorPart), std::string::npos) << parsed.err;
            EXPECT_NE(parsed.err.find("Try '"), std::string::npos) << parsed.err;
            continue;
        }
        ASSERT_TRUE(parsed.invocation.has_value()) << parsed.err;
        const ag::cli::Invocation& job = *parsed.invocation;
        EXPECT_EQ(job.wait, c.wait);
        EXPECT_EQ(job.limitRate, c.limitRate);
        EXPECT_EQ(job.timeout, c.timeout);
        EXPECT_EQ(job.connectTimeout, c.connectTimeout);
        if (c.cookies)
            EXPECT_EQ(job.cookies, kCookiesLines);
        else
            EXPECT_FALSE(job.cookies.has_value());
        EXPECT_EQ(job.folder, kFolder);
    }
}

using namespace std::chrono_literals;

INSTANTIATE_TEST_SUITE_P(
    Cases, RequestOptionsTest,
    testing::Values(
        RequestOptionsCase{.name = "NoneGiven", .arguments = {kAlbum, kFolder}, .exitStatus = -1},
        RequestOptionsCase{.name = "Cookies",
                           .arguments = {"--cookies", kCookiesArg, kAlbum, kFolder},
                           .exitStatus = -1,
                           .cookies = true},
        RequestOptionsCase{.name = "CookiesAfterTheArguments",
                           .arguments = {kAlbum, kFolder, "--cookies=" + kCookiesArg},
                           .exitStatus = -1,
                           .cookies = true},
        RequestOptionsCase{.name = "CookiesFileMissing",
                           .arguments = {"--cookies", kMissingArg, kAlbum, kFolder},
                           .exitStatus = 2,
                           .errorPart = "absent.txt': No such file or directory"},
        RequestOptionsCase{.name = "CookiesFileAFolder",
                           .arguments = {"--cookies", kDirectoryArg, kAlbum, kFolder},
                           .exitStatus = 2,
                           .errorPart = "Is a directory"},
        RequestOptionsCase{.name = "CookiesMissingValue",
                           .arguments = {kAlbum, kFolder, "--cookies"},
                           .exitStatus = 2,
                           .errorPart = "--cookies"},
        RequestOptionsCase{.name = "WaitWhole",
                           .arguments = {"--wait", "2", kAlbum, kFolder},
                           .exitStatus = -1,
                           .wait = 2000ms},
        RequestOptionsCase{.name = "WaitFraction",
                           .arguments = {"--wait=0.2", kAlbum, kFolder},
                           .exitStatus = -1,
                           .wait = 200ms},
        RequestOptionsCase{.name = "WaitLeadingPoint",
                           .arguments = {"--wait", ".5", kAlbum, kFolder},
                           .exitStatus = -1,
                           .wait = 500ms},
        RequestOptionsCase{.name = "WaitZero",
                           .arguments = {"--wait", "0", kAlbum, kFolder},
                           .exitStatus = -1,
                           .wait = 0ms},
        RequestOptionsCase{.name = "WaitNegative",
                           .arguments = {"--wait=-1", kAlbum, kFolder},
                           .exitStatus = 2,
                           .errorPart = "--wait"},
        RequestOptionsCase{.name = "WaitWord",
                           .arguments = {"--wait", "soon", kAlbum, kFolder},
                           .exitStatus = 2,
                           .errorPart = "--wait"},
        RequestOptionsCase{.name = "WaitWithUnit",
                           .arguments = {"--wait", "2s", kAlbum, kFolder},
                           .exitStatus = 2,
                           .errorPart = "--wait"},
        RequestOptionsCase{.name = "WaitExponent",
                           .arguments = {"--wait", "1e3", kAlbum, kFolder},
                           .exitStatus = 2,
                           .errorPart = "--wait"},
        RequestOptionsCase{.name = "WaitTwoPoints",
                           .arguments = {"--wait", "1.2.3", kAlbum, kFolder},
                           .exitStatus = 2,
                           .errorPart = "--wait"},
        RequestOptionsCase{.name = "WaitPastADay",
                           .arguments = {"--wait", "86401", kAlbum, kFolder},
                           .exitStatus = 2,
                           .errorPart = "--wait"},
        RequestOptionsCase{.name = "WaitEmpty",
                           .arguments = {"--wait=", kAlbum, kFolder},
                           .exitStatus = 2,
                           .errorPart = "--wait"},
        RequestOptionsCase{.name = "RateBytes",
                           .arguments = {"--limit-rate", "1000", kAlbum, kFolder},
                           .exitStatus = -1,
                           .limitRate = 1000},
        RequestOptionsCase{.name = "RateKilo",
                           .arguments = {"--limit-rate=200k", kAlbum, kFolder},
                           .exitStatus = -1,
                           .limitRate = 204800},
        RequestOptionsCase{.name = "RateKiloUpper",
                           .arguments = {"--limit-rate", "2K", kAlbum, kFolder},
                           .exitStatus = -1,
                           .limitRate = 2048},
        RequestOptionsCase{.name = "RateFractionKilo",
                           .arguments = {"--limit-rate", "2.5k", kAlbum, kFolder},
                           .exitStatus = -1,
                           .limitRate = 2560},
        RequestOptionsCase{.name = "RateMega",
                           .arguments = {"--limit-rate", "1.5M", kAlbum, kFolder},
                           .exitStatus = -1,
                           .limitRate = 1572864},
        RequestOptionsCase{.name = "RateMegaLower",
                           .arguments = {"--limit-rate", "3m", kAlbum, kFolder},
                           .exitStatus = -1,
                           .limitRate = 3145728},
        RequestOptionsCase{.name = "RateZero",
                           .arguments = {"--limit-rate", "0", kAlbum, kFolder},
                           .exitStatus = 2,
                           .errorPart = "--limit-rate"},
        RequestOptionsCase{.name = "RateBelowAByte",
                           .arguments = {"--limit-rate", "0.4", kAlbum, kFolder},
                           .exitStatus = 2,
                           .errorPart = "--limit-rate"},
        RequestOptionsCase{.name = "RateUnknownUnit",
                           .arguments = {"--limit-rate", "5g", kAlbum, kFolder},
                           .exitStatus = 2,
                           .errorPart = "--limit-rate"},
        RequestOptionsCase{.name = "RateUnitAlone",
                           .arguments = {"--limit-rate", "k", kAlbum, kFolder},
                           .exitStatus = 2,
                           .errorPart = "--limit-rate"},
        RequestOptionsCase{.name = "RateNegative",
                           .arguments = {"--limit-rate=-5k", kAlbum, kFolder},
                           .exitStatus = 2,
                           .errorPart = "--limit-rate"},
        RequestOptionsCase{.name = "Timeout",
                           .arguments = {"--timeout", "2", kAlbum, kFolder},
                           .exitStatus = -1,
                           .timeout = 2000ms},
        RequestOptionsCase{.name = "TimeoutFraction",
                           .arguments = {"--timeout=0.25", kAlbum, kFolder},
                           .exitStatus = -1,
                           .timeout = 250ms},
        RequestOptionsCase{.name = "TimeoutZero",
                           .arguments = {"--timeout", "0", kAlbum, kFolder},
                           .exitStatus = 2,
                           .errorPart = "--timeout"},
        RequestOptionsCase{.name = "TimeoutBelowAMillisecond",
                           .arguments = {"--timeout", "0.0001", kAlbum, kFolder},
                           .exitStatus = 2,
                           .errorPart = "--timeout"},
        RequestOptionsCase{.name = "TimeoutWord",
                           .arguments = {"--timeout", "long", kAlbum, kFolder},
                           .exitStatus = 2,
                           .errorPart = "--timeout"},
        RequestOptionsCase{.name = "ConnectTimeout",
                           .arguments = {"--connect-timeout", "1.5", kAlbum, kFolder},
                           .exitStatus = -1,
                           .connectTimeout = 1500ms},
        RequestOptionsCase{.name = "ConnectTimeoutNegative",
                           .arguments = {"--connect-timeout=-2", kAlbum, kFolder},
                           .exitStatus = 2,
                           .errorPart = "--connect-timeout"},
        RequestOptionsCase{.name = "ConnectTimeoutMissingValue",
                           .arguments = {kAlbum, kFolder, "--connect-timeout"},
                           .exitStatus = 2,
                           .errorPart = "--connect-timeout"},
        RequestOptionsCase{.name = "AllTogether",
                           .arguments = {"--timeout", "5", "--connect-timeout", "3", "--wait", "1",
                                         "--limit-rate", "10k", "--cookies", kCookiesArg, kAlbum,
                                         kFolder},
                           .exitStatus = -1,
                           .wait = 1000ms,
                           .limitRate = 10240,
                           .timeout = 5000ms,
                           .connectTimeout = 3000ms,
                           .cookies = true}),
    agtest::CaseName<RequestOptionsCase>);

} // namespace
