// The config file of each program, read by the real executables: its options come before the
// command line's, which win, and win over the environment; a bad one stops the program before
// any request, naming the file and the line, and shows no password.

#include "tests/cli/EndToEnd.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace clitest {
namespace {

struct ConfigEnd {
    int exitStatus = 0;
    /// Standard error holds this (when not empty) and lacks `errLacks` (when not empty);
    /// "{config}" stands for the config file's path.
    std::string errHolds;
    std::string errLacks;
};

/// Where the config file lies.
enum class Place {
    Xdg,   ///< in XDG_CONFIG_HOME
    Home,  ///< in HOME/.config, XDG_CONFIG_HOME unset
    Named, ///< elsewhere, for --config; XDG_CONFIG_HOME an empty folder
};

struct ConfigRow {
    std::string name;
    /// The file's text; "{site}" stands for the sample site's base, "{dead}" for a base where
    /// nothing listens. Not written when empty.
    std::string config;
    /// Before the album address and the folder; "{config}" stands for the file's path.
    std::vector<std::string> options = {};
    Place place = Place::Xdg;
    std::string siteBaseVariable = {}; ///< ALBUMGRAB_SITE_BASE as for `config`; empty: unset
    std::optional<ConfigEnd> albumgrab = {};
    std::optional<ConfigEnd> legacy = {};
};

/// `text` with each `name` replaced by `value`.
std::string Replaced(std::string text, const std::string& name, const std::string& value) {
    for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at))
        text.replace(at, name.size(), value), at += value.size();
    return text;
}

class ConfigFile : public ProgramTable<ConfigRow> {};

TEST_P(ConfigFile, ComesBeforeTheCommandLine) {
    const ConfigRow& c = Case();
    SampleSiteProcess site({"--log"});
    const std::string root = dir_.path().toStdString();
    const std::string folder = c.place == Place::Home    ? root + "/home/.config"
                               : c.place == Place::Named ? root + "/elsewhere"
                                                         : root + "/xdg";
    const std::string path =
        folder + (c.place == Place::Named ? "" : "/" + TheProgram().name) + "/config";
    const auto placed = [&](const std::string& text) {
        return Replaced(Replaced(Replaced(text, "{site}", site.Base()), "{dead}", DeadSiteBase()),
                        "{config}", path);
    };
    if (!c.config.empty()) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(agtest::WriteFile(path, placed(c.config)));
    }
    QProcessEnvironment environment = HeadlessEnvironment(placed(c.siteBaseVariable));
    std::filesystem::create_directories(root + "/empty");
    if (c.place == Place::Home) {
        environment.remove("XDG_CONFIG_HOME");
        environment.insert("HOME", Q(root + "/home"));
    } else {
        environment.insert("XDG_CONFIG_HOME",
                           Q(c.place == Place::Xdg ? root + "/xdg" : root + "/empty"));
    }
    QStringList arguments;
    for (const std::string& option : c.options)
        arguments << Q(placed(option));
    arguments << Q(AlbumAddress(TheProgram(), site.Base())) << Q(PhotoFolder());

    const auto result = clitest::Run(TheProgram().exe, arguments, environment);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, Expected().exitStatus) << result.err;
    if (!Expected().errHolds.empty()) {
        EXPECT_NE(result.err.find(placed(Expected().errHolds)), std::string::npos) << result.err;
    }
    if (!Expected().errLacks.empty()) {
        EXPECT_EQ(result.err.find(Expected().errLacks), std::string::npos) << result.err;
    }
    const std::string log = site.StopAndReadLog();
    if (Expected().exitStatus == 2) {
        EXPECT_EQ(log, "") << "bad usage is found before any request";
        return;
    }
    EXPECT_EQ(result.out, "Готово. Скачано 25 изображений\n");
    ExpectFolderHolds(PhotoFolder(), ExpectedFiles(25));
}

/// Both programs end alike.
ConfigRow Both(ConfigRow row, const ConfigEnd& end) {
    row.albumgrab = end;
    row.legacy = end;
    return row;
}

/// A request line of -v.
const std::string kRequestLine = " — 200 OK, ";

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigFile,
    testing::ValuesIn(ForEachProgram(std::vector<ConfigRow>{
        Both({.name = "SetsAnOption", .config = "# requests\nverbose\n"}, {0, kRequestLine, ""}),
        Both({.name = "CommandLineUndoesAFlag", .config = "verbose\n", .options = {"--no-verbose"}},
             {0, "", kRequestLine}),
        Both({.name = "CommandLineWins",
              .config = "site-base = \"{dead}\"\n",
              .options = {"--site-base", "{site}"}},
             {}),
        Both({.name = "WinsOverTheEnvironment",
              .config = "site-base = {site}\n",
              .siteBaseVariable = "{dead}"},
             {}),
        Both({.name = "UnderHomeWithoutXdg", .config = "verbose\n", .place = Place::Home},
             {0, kRequestLine, ""}),
        Both({.name = "NamedByConfig",
              .config = "verbose\n",
              .options = {"--config", "{config}"},
              .place = Place::Named},
             {0, kRequestLine, ""}),
        Both({.name = "NoConfigReadsNone",
              .config = "no-such-option\n",
              .options = {"--no-config", "--config={config}"}},
             {}),
        Both({.name = "NamedConfigMissing",
              .config = "",
              .options = {"--config", "{config}"},
              .place = Place::Named},
             {2, "cannot read the config file '{config}': No such file or directory", ""}),
        Both({.name = "BadValue", .config = "verbose\n\n# tries\nretries = many\n"},
             {2, "{config}:4: --retries needs a whole number from 0 to 100", ""}),
        Both({.name = "UnknownName", .config = "\nno-such-option\n"},
             {2, "{config}:2: unknown option 'no-such-option'", ""}),
        Both({.name = "CannotStandThere", .config = "input-file = albums.txt\n"},
             {2, "{config}:1: 'input-file' cannot stand in a config file", ""}),
        Both({.name = "PasswordNotShown",
              .config = "proxy = http://anna:secret@127.0.0.1:1\nwait = soon\n"},
             {2, "{config}:2: --wait needs", "secret"}),
    })),
    agtest::CaseName<ConfigFile::ParamType>);

// The tests run with XDG_CONFIG_HOME at an empty folder, so that the config file of the user who
// runs them cannot change what the programs do.
TEST(ConfigFileOfTheTests, IsNoneOfTheUsers) {
    const char* home = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(home, nullptr) << "the tests' environment sets no XDG_CONFIG_HOME";
    ASSERT_TRUE(QDir(home).exists()) << home;
    EXPECT_TRUE(QDir(home).isEmpty()) << home;
}

} // namespace
} // namespace clitest
