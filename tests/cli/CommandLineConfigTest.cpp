#include "tests/cli/CommandLineOptionsTest.h"

#include "common/cli/ConfigArguments.h"
#include "tests/support/CaseName.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using ag::cli::ParseCommandLine;
using ag::cli::test::kAlbum;
using ag::cli::test::kFolder;
using ag::cli::test::Program;

/// One parse with a config file: the file's text, the arguments (after the program's name,
/// "@" standing for the file's path) and what the parse must give.
struct ConfigCase {
    const char* name;
    std::string config;
    std::vector<std::string> arguments;
    /// True: the file is the program's default config file; false: only --config names it.
    bool asDefault = true;
    bool skipOption = true; ///< the program with --skip-existing and --jobs, or the other
    const char* siteBaseVariable = nullptr; ///< ALBUMGRAB_SITE_BASE, unset when nullptr
    // A parse that gives a job:
    bool quiet = false;
    bool skipExisting = false;
    int width = 1;
    std::optional<std::string> siteBase{};
    std::optional<std::string> proxy{};
    // Bad usage: a text that standard error holds ("@" for the file's path), and one it must
    // not hold.
    std::string error{};
    std::string never{};
};

using agtest::CaseName;
using agtest::PrintTo;

/// `text` as a variable's value: none for nullptr.
std::optional<std::string> Value(const char* text) {
    return text ? std::optional<std::string>(text) : std::nullopt;
}

class CommandLineConfigTest : public testing::TestWithParam<ConfigCase> {
protected:
    void SetUp() override {
        char folder[] = "/tmp/albumgrab-config-home-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        path_ = folder_ + "/config";
        ASSERT_TRUE(agtest::WriteFile(path_, GetParam().config));
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    /// `text` with each "@" replaced by the config file's path.
    std::string Placed(const std::string& text) const {
        std::string placed = text;
        for (auto at = placed.find('@'); at != std::string::npos; at = placed.find('@', at + 1))
            placed.replace(at, 1, path_);
        return placed;
    }
    std::string folder_;
    std::string path_;
};

TEST_P(CommandLineConfigTest, TakesTheConfigBeforeTheCommandLine) {
    const ConfigCase& c = GetParam();
    agtest::ScopedVariable variable("ALBUMGRAB_SITE_BASE", Value(c.siteBaseVariable));
    const auto program = Program(c.skipOption);
    std::vector<std::string> arguments{program.name};
    for (const std::string& argument : c.arguments)
        arguments.push_back(Placed(argument));
    const auto parsed =
        ParseCommandLine(program, arguments, c.asDefault ? std::optional(path_) : std::nullopt);
    if (!c.error.empty()) {
        EXPECT_EQ(parsed.exitStatus, 2);
        EXPECT_FALSE(parsed.invocation.has_value());
        EXPECT_NE(parsed.err.find(Placed(c.error)), std::string::npos) << parsed.err;
        if (!c.never.empty()) {
            EXPECT_EQ(parsed.err.find(c.never), std::string::npos) << parsed.err;
        }
        return;
    }
    ASSERT_TRUE(parsed.invocation.has_value()) << parsed.err;
    const ag::cli::Invocation& invocation = *parsed.invocation;
    EXPECT_EQ(invocation.album, kAlbum);
    EXPECT_EQ(invocation.folder, kFolder);
    EXPECT_EQ(invocation.quiet, c.quiet);
    EXPECT_EQ(invocation.skipExisting, c.skipExisting);
    EXPECT_EQ(invocation.width, c.width);
    EXPECT_EQ(invocation.siteBase, c.siteBase);
    EXPECT_EQ(invocation.proxy, c.proxy);
}

const std::vector<std::string> kJob{kAlbum, kFolder};
/// kJob after `options`.
std::vector<std::string> Job(std::vector<std::string> options) {
    options.insert(options.end(), kJob.begin(), kJob.end());
    return options;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, CommandLineConfigTest,
    testing::Values(
        ConfigCase{.name = "ConfigSetsOptions",
                   .config = "# mine\nquiet\nskip-existing\njobs = 3\nproxy \"\"\n",
                   .arguments = kJob,
                   .quiet = true,
                   .skipExisting = true,
                   .width = 3,
                   .proxy = ""},
        ConfigCase{.name = "CommandLineWins",
                   .config = "jobs = 3\nproxy = http://127.0.0.1:1\n",
                   .arguments = Job({"-j", "5", "--proxy=http://127.0.0.1:2"}),
                   .width = 5,
                   .proxy = "http://127.0.0.1:2"},
        ConfigCase{.name = "NoFormUndoesTheConfigsFlag",
                   .config = "skip-existing\nquiet\n",
                   .arguments = Job({"--no-skip-existing", "--no-quiet"})},
        ConfigCase{.name = "FlagAfterItsNoFormStands",
                   .config = "no-quiet\n",
                   .arguments = Job({"--no-skip-existing", "--skip-existing", "-q"}),
                   .quiet = true,
                   .skipExisting = true},
        ConfigCase{.name = "NoFormInTheConfig", .config = "quiet\nno-quiet\n", .arguments = kJob},
        ConfigCase{.name = "OptionsWinOverTheEnvironment",
                   .config = "site-base = http://127.0.0.1:8080\n",
                   .arguments = kJob,
                   .siteBaseVariable = "http://127.0.0.1:9090",
                   .siteBase = "http://127.0.0.1:8080"},
        ConfigCase{.name = "NamedByConfigOption",
                   .config = "quiet\n",
                   .arguments = Job({"--config", "@"}),
                   .asDefault = false,
                   .quiet = true},
        ConfigCase{.name = "NoConfigWinsOverConfig",
                   .config = "quiet\n",
                   .arguments = Job({"--no-config", "--config=@"}),
                   .asDefault = false},
        ConfigCase{.name = "NoConfigReadsNoDefault",
                   .config = "unknown-option\n",
                   .arguments = Job({"--no-config"})}),
    agtest::CaseName<CommandLineConfigTest::ParamType>);

INSTANTIATE_TEST_SUITE_P(
    BadSettings, CommandLineConfigTest,
    testing::Values(ConfigCase{.name = "UnknownName",
                               .config = "quiet\n\n# jobs\nsomething = 1\n",
                               .arguments = kJob,
                               .error = "@:4: unknown option 'something'"},
                    ConfigCase{.name = "ShortenedName",
                               .config = "ret = 2\n",
                               .arguments = kJob,
                               .error = "@:1: unknown option 'ret'"},
                    ConfigCase{.name = "ShortName",
                               .config = "q\n",
                               .arguments = kJob,
                               .error = "@:1: unknown option 'q'"},
                    ConfigCase{.name = "NameWithDashes",
                               .config = "\n--quiet\n",
                               .arguments = kJob,
                               .error = "@:2: write '--quiet' without its dashes, as 'quiet'"},
                    ConfigCase{.name = "OptionTheProgramLacks",
                               .config = "skip-existing\n",
                               .arguments = kJob,
                               .skipOption = false,
                               .error = "@:1: unknown option 'skip-existing'"},
                    ConfigCase{.name = "NoFormOfAValueOption",
                               .config = "no-proxy\n",
                               .arguments = kJob,
                               .error = "@:1: unknown option 'no-proxy'"},
                    ConfigCase{.name = "InputFile",
                               .config = "quiet\ninput-file = list.txt\n",
                               .arguments = kJob,
                               .error = "@:2: 'input-file' cannot stand in a config file"},
                    ConfigCase{.name = "GetUrls",
                               .config = "get-urls\n",
                               .arguments = kJob,
                               .error = "@:1: 'get-urls' cannot stand in a config file"},
                    ConfigCase{.name = "Help",
                               .config = "help\n",
                               .arguments = kJob,
                               .error = "@:1: 'help' cannot stand in a config file"},
                    ConfigCase{.name = "Version",
                               .config = "version\n",
                               .arguments = kJob,
                               .error = "@:1: 'version' cannot stand in a config file"},
                    ConfigCase{.name = "ConfigInAConfig",
                               .config = "config = other\n",
                               .arguments = kJob,
                               .error = "@:1: 'config' cannot stand in a config file"},
                    ConfigCase{.name = "NoConfigInAConfig",
                               .config = "no-config\n",
                               .arguments = kJob,
                               .error = "@:1: 'no-config' cannot stand in a config file"},
                    ConfigCase{.name = "FlagWithAValue",
                               .config = "quiet = yes\n",
                               .arguments = kJob,
                               .error = "@:1: option 'quiet' doesn't allow an argument"},
                    ConfigCase{.name = "ValueMissing",
                               .config = "retries\n",
                               .arguments = kJob,
                               .error = "@:1: option 'retries' requires an argument"},
                    ConfigCase{.name = "BadValue",
                               .config = "quiet\njobs = 3\n\nretries = many\n",
                               .arguments = kJob,
                               .error = "@:4: --retries needs a whole number from 0 to 100"},
                    ConfigCase{.name = "BadValueNamedAtTheLineThatStands",
                               .config = "jobs = 3\njobs = 99\n",
                               .arguments = kJob,
                               .error = "@:2: --jobs needs a whole number from 1 to 16"},
                    ConfigCase{.name = "BadValueThatTheCommandLineReplaces",
                               .config = "quiet\njobs = 99\n",
                               .arguments = Job({"-j", "2"}),
                               .error = "@:2: --jobs needs a whole number from 1 to 16"},
                    ConfigCase{.name = "BadValueOfTheCommandLineNamesNoLine",
                               .config = "jobs = 3\n",
                               .arguments = Job({"-j", "99"}),
                               .error = "albumgrab: --jobs needs a whole number from 1 to 16\n"},
                    ConfigCase{.name = "NoClosingQuote",
                               .config = "quiet\ncookies = \"a b\n",
                               .arguments = kJob,
                               .error = "@:2: the value has no closing '\"'"},
                    ConfigCase{.name = "TextAfterQuote",
                               .config = "cookies = \"a\" b\n",
                               .arguments = kJob,
                               .error = "@:1: text follows the value's closing '\"'"},
                    ConfigCase{.name = "LineTooLong",
                               .config = "quiet\nproxy = " + std::string(9000, 'x') + "\n",
                               .arguments = kJob,
                               .error = "@:2: the line is longer than 8192 bytes"},
                    ConfigCase{
                        .name = "CookiesFileMissingAtItsLine",
                        .config = "quiet\ncookies = /nonexistent/cookies.txt\n",
                        .arguments = kJob,
                        .error = "@:2: cannot read the cookies file '/nonexistent/cookies.txt'"},
                    ConfigCase{.name = "PasswordOfAnotherLineNotShown",
                               .config = "proxy = http://user:secret@127.0.0.1:1\nwait = soon\n",
                               .arguments = kJob,
                               .error = "@:2: --wait needs",
                               .never = "secret"},
                    ConfigCase{.name = "PasswordInABadNameHidden",
                               .config = "http://user:secret@h/users/u/1/\n",
                               .arguments = kJob,
                               .error = "@:1: unknown option 'http://user:***",
                               .never = "secret"},
                    ConfigCase{.name = "PasswordInABadValueNotShown",
                               .config = "site-base = http://user:secret@h/path\n",
                               .arguments = kJob,
                               .error = "@:1: --site-base needs",
                               .never = "secret"}),
    agtest::CaseName<CommandLineConfigTest::ParamType>);

TEST(CommandLineConfigFileTest, HelpAndVersionReadNoConfig) {
    const auto program = Program(true);
    char path[] = "/tmp/albumgrab-config-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(agtest::WriteFile(path, "unknown-option\n"));
    for (const char* option : {"--help", "-V"}) {
        const auto parsed = ParseCommandLine(program, {program.name, option}, path);
        EXPECT_EQ(parsed.exitStatus, 0) << option;
        EXPECT_FALSE(parsed.out.empty()) << option;
        EXPECT_EQ(parsed.err, "") << option;
    }
    const auto job = ParseCommandLine(program, {program.name, kAlbum, kFolder}, path);
    EXPECT_EQ(job.exitStatus, 2);
    unlink(path);
}

TEST(CommandLineConfigFileTest, ARelativePathCountsFromTheCurrentFolder) {
    char folder[] = "/tmp/albumgrab-config-cwd-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::filesystem::path root = folder;
    std::filesystem::create_directories(root / "conf" / "albumgrab");
    std::filesystem::create_directories(root / "work");
    const std::string config = (root / "conf" / "albumgrab" / "config").string();
    ASSERT_TRUE(agtest::WriteFile(config, "cookies = cookies.txt\n"));
    // A cookies file beside the config file is not the one read.
    ASSERT_TRUE(agtest::WriteFile((root / "conf" / "albumgrab" / "cookies.txt").string(),
                                  "beside the config\n"));
    ASSERT_TRUE(agtest::WriteFile((root / "work" / "cookies.txt").string(), "in the folder\n"));
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(root / "work");
    const auto program = Program(true);
    const auto parsed = ParseCommandLine(program, {program.name, kAlbum, kFolder}, config);
    std::filesystem::current_path(before);
    std::filesystem::remove_all(root);
    ASSERT_TRUE(parsed.invocation.has_value()) << parsed.err;
    EXPECT_EQ(parsed.invocation->cookies, std::vector<std::string>{"in the folder"});
}

TEST(CommandLineConfigFileTest, AMissingFileIsBadUsageOnlyWhenNamed) {
    const auto program = Program(true);
    const std::string missing = "/nonexistent/albumgrab/config";
    const auto named =
        ParseCommandLine(program, {program.name, "--config", missing, kAlbum, kFolder});
    EXPECT_EQ(named.exitStatus, 2);
    EXPECT_NE(
        named.err.find("cannot read the config file '" + missing + "': No such file or directory"),
        std::string::npos)
        << named.err;
    const auto byDefault = ParseCommandLine(program, {program.name, kAlbum, kFolder}, missing);
    EXPECT_TRUE(byDefault.invocation.has_value()) << byDefault.err;
}

TEST(CommandLineConfigFileTest, DefaultPathFollowsXdgConfigHome) {
    const struct {
        const char* xdg;
        const char* home;
        std::optional<std::string> path;
    } cases[] = {
        {"/x/conf", "/home/u", "/x/conf/albumgrab/config"},
        {"", "/home/u", "/home/u/.config/albumgrab/config"},
        {nullptr, "/home/u", "/home/u/.config/albumgrab/config"},
        {"relative/conf", "/home/u", "/home/u/.config/albumgrab/config"},
    };
    for (const auto& c : cases) {
        agtest::ScopedVariable xdg("XDG_CONFIG_HOME", Value(c.xdg));
        agtest::ScopedVariable home("HOME", Value(c.home));
        EXPECT_EQ(ag::cli::DefaultConfigPath("albumgrab"), c.path) << (c.xdg ? c.xdg : "(unset)");
    }
}

} // namespace
