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

using ag::cli::ParseCommandLine;
using ag::cli::ProgramInfo;
using ag::cli::test::kAlbum;
using ag::cli::test::kFolder;
using ag::cli::test::ParseAs;
using ag::cli::test::Program;

struct ParseCase {
    std::string name;
    bool skipOption;
    std::vector<std::string> arguments;  ///< after the program's name
    const char* environment;             ///< ALBUMGRAB_SITE_BASE, or nullptr for unset
    int exitStatus;                      ///< -1: a job is to run
    std::optional<std::string> siteBase; ///< of the job
    bool skipExisting = false;
    std::string errorPart = {}; ///< for bad usage
    bool quiet = false;
    std::string album = "http://h/users/u/1/"; ///< of the job
    bool verbose = false;
    bool listOnly = false;
};

using agtest::PrintTo;

class ParseCommandLineTest : public testing::TestWithParam<ParseCase> {
protected:
    void SetUp() override {
        if (GetParam().environment)
            setenv("ALBUMGRAB_SITE_BASE", GetParam().environment, 1);
        else
            unsetenv("ALBUMGRAB_SITE_BASE");
    }
    void TearDown() override { unsetenv("ALBUMGRAB_SITE_BASE"); }
};

TEST_P(ParseCommandLineTest, GivesTheJobOrTheExit) {
    const ParseCase& c = GetParam();
    const auto parsed = ParseAs(c.skipOption, c.arguments);
    if (c.exitStatus < 0) {
        ASSERT_TRUE(parsed.invocation.has_value()) << parsed.err;
        EXPECT_EQ(parsed.invocation->album, c.album);
        EXPECT_EQ(parsed.invocation->folder, "Фото/альбом");
        EXPECT_EQ(parsed.invocation->siteBase, c.siteBase);
        EXPECT_EQ(parsed.invocation->skipExisting, c.skipExisting);
        EXPECT_EQ(parsed.invocation->quiet, c.quiet);
        EXPECT_EQ(parsed.invocation->listOnly, c.listOnly);
        EXPECT_FALSE(parsed.invocation->inputFile.has_value());
        EXPECT_EQ(parsed.invocation->verbose, c.verbose);
        return;
    }
    EXPECT_FALSE(parsed.invocation.has_value());
    EXPECT_EQ(parsed.exitStatus, c.exitStatus);
    EXPECT_EQ(parsed.out, "");
    EXPECT_NE(parsed.err.find(c.errorPart), std::string::npos) << parsed.err;
    // One style for every usage error: the problem after the program's name, then where to
    // read more.
    const std::string name = Program(c.skipOption).name;
    EXPECT_TRUE(parsed.err.starts_with(name + ": ")) << parsed.err;
    EXPECT_TRUE(parsed.err.ends_with("\nTry '" + name + " --help' for more information.\n"))
        << parsed.err;
    EXPECT_EQ(std::count(parsed.err.begin(), parsed.err.end(), '\n'), 2) << parsed.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommandLineTest,
    testing::Values(
        ParseCase{
            "NoSiteBaseTakesTheAlbumsOwn", true, {kAlbum, kFolder}, nullptr, -1, std::nullopt},
        ParseCase{"BlanksAroundTheAlbumAreDropped",
                  false,
                  {" \t" + kAlbum + " \n", kFolder},
                  nullptr,
                  -1,
                  std::nullopt},
        ParseCase{"AlbumWithoutScheme",
                  true,
                  {"users/u/1/", kFolder},
                  nullptr,
                  2,
                  "",
                  false,
                  "ALBUM_ADDRESS needs an http:// or https:// address with a host, such as "
                  "http://example.org/users/u/1/"},
        ParseCase{"AlbumOfAnotherScheme",
                  false,
                  {"ftp://h/album.php?id=1", kFolder},
                  nullptr,
                  2,
                  "",
                  false,
                  "ALBUM_ADDRESS needs"},
        ParseCase{"BlankAlbum", true, {" ", kFolder}, nullptr, 2, "", false, "ALBUM_ADDRESS needs"},
        ParseCase{"AlbumWithoutHost",
                  true,
                  {"http://", kFolder},
                  "http://127.0.0.1:8080",
                  2,
                  "",
                  false,
                  "ALBUM_ADDRESS needs"},
        ParseCase{"EnvironmentThatIsNoSiteBase",
                  true,
                  {kAlbum, kFolder},
                  "127.0.0.1:8080",
                  2,
                  "",
                  false,
                  "ALBUMGRAB_SITE_BASE needs an http:// or https:// address of a host"},
        ParseCase{"OptionWinsOverABadEnvironment",
                  true,
                  {"--site-base", "http://127.0.0.1:9", kAlbum, kFolder},
                  "http://127.0.0.1:8080/users",
                  -1,
                  "http://127.0.0.1:9"},
        ParseCase{"SkipOption",
                  true,
                  {"--skip-existing", kAlbum, kFolder},
                  nullptr,
                  -1,
                  std::nullopt,
                  true},
        ParseCase{"OptionsAfterArguments",
                  true,
                  {kAlbum, kFolder, "--skip-existing"},
                  nullptr,
                  -1,
                  std::nullopt,
                  true},
        ParseCase{"EnvironmentSiteBase",
                  true,
                  {kAlbum, kFolder},
                  "http://127.0.0.1:8080/",
                  -1,
                  "http://127.0.0.1:8080",
                  false},
        ParseCase{"EmptyEnvironmentIsNoSiteBase", true, {kAlbum, kFolder}, "", -1, std::nullopt},
        ParseCase{"OptionWinsOverEnvironment",
                  false,
                  {"--site-base", "https://127.0.0.1:9/", kAlbum, kFolder},
                  "http://127.0.0.1:8080",
                  -1,
                  "https://127.0.0.1:9",
                  false},
        ParseCase{"OptionWithEquals",
                  false,
                  {"--site-base=http://localhost:81", kAlbum, kFolder},
                  nullptr,
                  -1,
                  "http://localhost:81",
                  false},
        ParseCase{
            "Quiet", true, {"-q", kAlbum, kFolder}, nullptr, -1, std::nullopt, false, "", true},
        ParseCase{"QuietLongWithSkip",
                  true,
                  {kAlbum, "--quiet", kFolder, "--skip-existing"},
                  nullptr,
                  -1,
                  std::nullopt,
                  true,
                  "",
                  true},
        // Lower-case -v is no --version: it runs the job, verbose.
        ParseCase{"LowerVIsVerbose",
                  true,
                  {"-v", kAlbum, kFolder},
                  nullptr,
                  -1,
                  std::nullopt,
                  false,
                  "",
                  false,
                  "http://h/users/u/1/",
                  true},
        ParseCase{"VerboseLongBesideQuiet",
                  false,
                  {kAlbum, "--verbose", "-q", kFolder},
                  nullptr,
                  -1,
                  std::nullopt,
                  false,
                  "",
                  true,
                  "http://h/users/u/1/",
                  true},
        ParseCase{"NoFolder", true, {kAlbum}, nullptr, 2, "", false, "ALBUM_ADDRESS and FOLDER"},
        ParseCase{"ThreeArguments",
                  true,
                  {kAlbum, kFolder, "x"},
                  nullptr,
                  2,
                  "",
                  false,
                  "got 3 arguments"},
        ParseCase{
            "UnknownOption", true, {"--bogus", kAlbum, kFolder}, nullptr, 2, "", false, "bogus"},
        ParseCase{"ValueForAnOptionThatTakesNone",
                  true,
                  {"--quiet=yes", kAlbum, kFolder},
                  nullptr,
                  2,
                  "",
                  false,
                  "option '--quiet' doesn't allow an argument"},
        ParseCase{"ShortenedOption",
                  true,
                  {"--sk", kAlbum, kFolder, "--qu"},
                  nullptr,
                  -1,
                  std::nullopt,
                  true,
                  "",
                  true},
        ParseCase{"ShortenedOptionThatNamesTwo",
                  true,
                  {"--s", kAlbum, kFolder},
                  nullptr,
                  2,
                  "",
                  false,
                  "option '--s' is ambiguous; possibilities: '--skip-existing' '--site-base'"},
        ParseCase{"ShortenedNoFormThatNamesTwo",
                  true,
                  {"--no-", kAlbum, kFolder},
                  nullptr,
                  2,
                  "",
                  false,
                  "option '--no-' is ambiguous; possibilities: '--no-quiet' '--no-verbose' "
                  "'--no-skip-existing' '--no-write-info-json' '--no-config'"},
        ParseCase{"ShortenedNoForm",
                  true,
                  {"-q", "--skip-existing", "--no-sk", kAlbum, kFolder, "--no-q"},
                  nullptr,
                  -1,
                  std::nullopt,
                  false,
                  "",
                  false},
        ParseCase{"ShortOptionsTogether",
                  true,
                  {"-qj4", kAlbum, kFolder},
                  nullptr,
                  -1,
                  std::nullopt,
                  false,
                  "",
                  true},
        ParseCase{"UnknownShortOptionAmongOthers",
                  true,
                  {"-qx", kAlbum, kFolder},
                  nullptr,
                  2,
                  "",
                  false,
                  "invalid option -- 'x'"},
        ParseCase{"LegacyHasNoSkipOption",
                  false,
                  {"--skip-existing", kAlbum, kFolder},
                  nullptr,
                  2,
                  "",
                  false,
                  "skip-existing"},
        ParseCase{"SiteBaseWithoutValue",
                  true,
                  {kAlbum, kFolder, "--site-base"},
                  nullptr,
                  2,
                  "",
                  false,
                  "site-base"},
        ParseCase{"SiteBaseOtherScheme",
                  true,
                  {"--site-base", "ftp://h", kAlbum, kFolder},
                  nullptr,
                  2,
                  "",
                  false,
                  "--site-base needs"},
        ParseCase{"SiteBaseWithPath",
                  true,
                  {"--site-base", "http://h/users", kAlbum, kFolder},
                  nullptr,
                  2,
                  "",
                  false,
                  "--site-base needs"},
        ParseCase{"SiteBaseWithQuery",
                  true,
                  {"--site-base", "http://h/?a=1", kAlbum, kFolder},
                  nullptr,
                  2,
                  "",
                  false,
                  "--site-base needs"},
        ParseCase{"SiteBaseNoHost",
                  true,
                  {"--site-base", "http://", kAlbum, kFolder},
                  nullptr,
                  2,
                  "",
                  false,
                  "--site-base needs"},
        ParseCase{.name = "GetUrls",
                  .skipOption = false,
                  .arguments = {"-g", kAlbum, kFolder},
                  .environment = nullptr,
                  .exitStatus = -1,
                  .siteBase = std::nullopt,
                  .listOnly = true},
        ParseCase{.name = "GetUrlsLongAfterTheArguments",
                  .skipOption = true,
                  .arguments = {kAlbum, kFolder, "--get-urls", "-q"},
                  .environment = nullptr,
                  .exitStatus = -1,
                  .siteBase = std::nullopt,
                  .quiet = true,
                  .listOnly = true},
        ParseCase{.name = "GetUrlsWithoutFolder",
                  .skipOption = true,
                  .arguments = {"-g", kAlbum},
                  .environment = nullptr,
                  .exitStatus = 2,
                  .siteBase = "",
                  .errorPart = "ALBUM_ADDRESS and FOLDER"},
        // The list is not read when the rest of the command line is refused.
        ParseCase{.name = "InputFileWithoutFolder",
                  .skipOption = true,
                  .arguments = {"-i", "/nonexistent/list"},
                  .environment = nullptr,
                  .exitStatus = 2,
                  .siteBase = "",
                  .errorPart = "expects FOLDER after --input-file"},
        ParseCase{.name = "InputFileWithAnAlbumToo",
                  .skipOption = false,
                  .arguments = {"--input-file", "/nonexistent/list", kAlbum, kFolder},
                  .environment = nullptr,
                  .exitStatus = 2,
                  .siteBase = "",
                  .errorPart = "expects only FOLDER with --input-file, no ALBUM_ADDRESS"},
        ParseCase{.name = "InputFileWithoutValue",
                  .skipOption = true,
                  .arguments = {kFolder, "-i"},
                  .environment = nullptr,
                  .exitStatus = 2,
                  .siteBase = "",
                  .errorPart = "option requires an argument -- 'i'"},
        ParseCase{.name = "InputFileMissing",
                  .skipOption = true,
                  .arguments = {"-i", "/nonexistent/list", kFolder},
                  .environment = nullptr,
                  .exitStatus = 2,
                  .siteBase = "",
                  .errorPart = "cannot read /nonexistent/list: No such file or directory"},
        ParseCase{.name = "InputFileIsAFolder",
                  .skipOption = false,
                  .arguments = {"--input-file=/", kFolder},
                  .environment = nullptr,
                  .exitStatus = 2,
                  .siteBase = "",
                  .errorPart = "cannot read /: Is a directory"},
        ParseCase{.name = "InputFileAfterABadOption",
                  .skipOption = true,
                  .arguments = {"-i", "/nonexistent/list", "--jobs", "0", kFolder},
                  .environment = nullptr,
                  .exitStatus = 2,
                  .siteBase = "",
                  .errorPart = "--jobs needs"}),
    agtest::CaseName<ParseCase>);

struct UsageErrorCase {
    std::string name;
    std::vector<std::string> arguments; ///< after the program's name
    /// The whole first line of standard error, after "albumgrab: ".
    std::string problem;
};

class UsageErrorTest : public testing::TestWithParam<UsageErrorCase> {};

// Every usage error reads as GNU getopt's do: two lines, the problem naming the option as typed,
// then where to read more.
TEST_P(UsageErrorTest, SaysWhatIsWrongInOneStyle) {
    const UsageErrorCase& c = GetParam();
    unsetenv("ALBUMGRAB_SITE_BASE");
    const auto parsed = ParseAs(true, c.arguments);
    EXPECT_FALSE(parsed.invocation.has_value());
    EXPECT_EQ(parsed.exitStatus, 2);
    EXPECT_EQ(parsed.out, "");
    EXPECT_EQ(parsed.err,
              "albumgrab: " + c.problem + "\nTry 'albumgrab --help' for more information.\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsageErrorTest,
    testing::Values(
        UsageErrorCase{
            "UnknownLongOption", {"--bogus", kAlbum, kFolder}, "unrecognized option '--bogus'"},
        UsageErrorCase{"UnknownLongOptionWithAValueThatIsNotShown",
                       {"--proxyy=http://u:secret@127.0.0.1:3128", kAlbum, kFolder},
                       "unrecognized option '--proxyy'"},
        UsageErrorCase{"UnknownShortOption", {"-x", kAlbum, kFolder}, "invalid option -- 'x'"},
        UsageErrorCase{"BadValueJoinedToItsShortOption",
                       {"-jx", kAlbum, kFolder},
                       "--jobs needs a whole number from 1 to 16"},
        UsageErrorCase{"LongOptionWithoutItsValue",
                       {kAlbum, kFolder, "--retries"},
                       "option '--retries' requires an argument"},
        UsageErrorCase{"ShortOptionWithoutItsValue",
                       {kAlbum, kFolder, "-j"},
                       "option requires an argument -- 'j'"},
        UsageErrorCase{"ValueForAnOptionThatTakesNone",
                       {"--quiet=1", kAlbum, kFolder},
                       "option '--quiet' doesn't allow an argument"},
        UsageErrorCase{"ShortenedOptionThatNamesTwo",
                       {"--s", kAlbum, kFolder},
                       "option '--s' is ambiguous; possibilities: '--skip-existing' '--site-base'"},
        UsageErrorCase{"NoFolder", {kAlbum}, "expects ALBUM_ADDRESS and FOLDER"}),
    agtest::CaseName<UsageErrorCase>);

TEST(ParseCommandLine, HelpListsTheProxyOptionAndVariables) {
    for (bool skipOption : {true, false}) {
        const ProgramInfo program = Program(skipOption);
        const auto parsed = ParseCommandLine(program, {program.name, "--help"});
        for (const char* part : {"[--proxy URL]", "--proxy <URL>", "http_proxy", "https_proxy",
                                 "all_proxy", "no_proxy", "[--retries N]", "--retries <N>"})
            EXPECT_NE(parsed.out.find(part), std::string::npos) << part << "\n" << parsed.out;
    }
}

TEST(ParseCommandLine, HelpListsUsageOptionsAndTheVariable) {
    for (bool skipOption : {true, false}) {
        const ProgramInfo program = Program(skipOption);
        const auto parsed = ParseCommandLine(program, {program.name, "--help"});
        EXPECT_FALSE(parsed.invocation.has_value());
        EXPECT_EQ(parsed.exitStatus, 0);
        EXPECT_EQ(parsed.err, "");
        EXPECT_TRUE(parsed.out.starts_with("Usage: " + program.name)) << parsed.out;
        for (const char* part : {"--site-base",
                                 "ALBUMGRAB_SITE_BASE",
                                 "-V, --version",
                                 "-q, --quiet",
                                 "-h, --help",
                                 "Exit status",
                                 "site of ALBUM_ADDRESS",
                                 "\n  0 ",
                                 "\n  1 ",
                                 "\n  2 ",
                                 "\n  3 ",
                                 "\n  4 ",
                                 "\n  130 ",
                                 "\n  143 ",
                                 "\n  129 ",
                                 "TERM",
                                 "HOME",
                                 "DISPLAY",
                                 "Ctrl-C",
                                 "at most its first 100000 photos",
                                 "larger than\n  64\u00a0MiB",
                                 "-g, --get-urls",
                                 "-i, --input-file <FILE>",
                                 " [-g] "})
            EXPECT_NE(parsed.out.find(part), std::string::npos) << part;
        EXPECT_NE(parsed.out.find("\n       " + program.name + " [options] -i FILE FOLDER\n"),
                  std::string::npos)
            << parsed.out;
        EXPECT_EQ(parsed.out.find("--skip-existing") != std::string::npos, skipOption);
        // The page files of -j: only where there is a -j.
        EXPECT_EQ(parsed.out.find("up to N page files") != std::string::npos, skipOption);
    }
}

TEST(ParseCommandLine, HelpNamesTheCeilingsThatNoSiteMoves) {
    for (bool skipOption : {true, false}) {
        const ProgramInfo program = Program(skipOption);
        const auto parsed = ParseCommandLine(program, {program.name, "--help"});
        // Each number joined to its unit by a no-break space, which no line break parts.
        for (const char* part : {"\nLimits:\n", "256\u00a0MiB", "64\u00a0MiB", "16\u00a0KiB",
                                 "10\u00a0minutes", "interim answers"})
            EXPECT_NE(parsed.out.find(part), std::string::npos) << part << "\n" << parsed.out;
    }
}

TEST(ParseCommandLine, DoubleDashEndsTheOptionsAndArgumentsPassAsBytes) {
    // Windows-1251 bytes in a folder name are no UTF-8, and must reach the job unchanged.
    const std::string folder = "-q \xF4\xEE\xF2\xEE";
    const auto parsed =
        ParseCommandLine(Program(true), {"albumgrab", "-q", "--", "http://h/-x/", folder});
    ASSERT_TRUE(parsed.invocation.has_value()) << parsed.err;
    EXPECT_EQ(parsed.invocation->album, "http://h/-x/");
    EXPECT_EQ(parsed.invocation->folder, folder);
    EXPECT_TRUE(parsed.invocation->quiet);
    // A lone "-" is an argument too.
    const auto dash = ParseCommandLine(Program(false), {"albumgrab-legacy", kAlbum, "-"});
    ASSERT_TRUE(dash.invocation.has_value()) << dash.err;
    EXPECT_EQ(dash.invocation->folder, "-");
}

TEST(ParseCommandLine, StartsAfreshOnEveryCall) {
    // The parser keeps its place in globals: a call that stopped at a bad option must not make
    // the next one skip arguments.
    EXPECT_EQ(ParseCommandLine(Program(true), {"albumgrab", kAlbum, "-qx", "b"}).exitStatus, 2);
    const auto parsed = ParseCommandLine(Program(true), {"albumgrab", kAlbum, "b"});
    ASSERT_TRUE(parsed.invocation.has_value()) << parsed.err;
    EXPECT_EQ(parsed.invocation->album, kAlbum);
    EXPECT_EQ(parsed.invocation->folder, "b");
}

TEST(ParseCommandLine, VersionNamesTheProgram) {
    const auto parsed = ParseCommandLine(Program(true), {"albumgrab", "--version"});
    EXPECT_FALSE(parsed.invocation.has_value());
    EXPECT_EQ(parsed.exitStatus, 0);
    EXPECT_EQ(parsed.out, "albumgrab 0.45\n");
    EXPECT_EQ(ParseCommandLine(Program(false), {"albumgrab-legacy", "-V"}).out,
              "albumgrab-legacy 0.2\n");
    const auto lower = ParseCommandLine(Program(false), {"albumgrab-legacy", "-v"});
    EXPECT_EQ(lower.exitStatus, 2) << "-v is no longer the version";
    EXPECT_EQ(lower.out, "");
}

} // namespace
