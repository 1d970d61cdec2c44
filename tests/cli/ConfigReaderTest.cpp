#include "common/cli/ConfigReader.h"

#include "tests/support/CaseName.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>
#include <variant>
#include <vector>

namespace {

using ag::cli::ConfigEntry;
using ag::cli::ConfigProblem;
using ag::cli::ConfigReader;
using ag::cli::kMaxConfigLineBytes;
using Kind = ConfigProblem::Kind;

// --- One line ------------------------------------------------------------------------------

struct LineCase {
    const char* name;
    std::string text;
    /// The name and value it gives; no name: a line to skip.
    std::optional<std::string> option;
    std::optional<std::string> value;
    std::optional<Kind> problem; ///< set when the line is bad
};

using agtest::CaseName;
using agtest::PrintTo;

class ConfigLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(ConfigLineTest, GivesTheLinesSetting) {
    const LineCase& c = GetParam();
    const auto parsed = ConfigReader::ParseLine(c.text);
    if (c.problem) {
        ASSERT_TRUE(std::holds_alternative<Kind>(parsed));
        EXPECT_EQ(std::get<Kind>(parsed), *c.problem);
        return;
    }
    ASSERT_TRUE(std::holds_alternative<std::optional<ConfigEntry>>(parsed));
    const auto& entry = std::get<std::optional<ConfigEntry>>(parsed);
    if (!c.option) {
        EXPECT_FALSE(entry.has_value()) << entry->name;
        return;
    }
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->name, *c.option);
    EXPECT_EQ(entry->value, c.value);
}

const std::nullopt_t kNone = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Lines, ConfigLineTest,
    testing::Values(
        LineCase{"Empty", "", kNone, kNone, kNone},
        LineCase{"Blanks", " \t  ", kNone, kNone, kNone},
        LineCase{"Comment", "# retries = 3", kNone, kNone, kNone},
        LineCase{"IndentedComment", " \t# retries = 3", kNone, kNone, kNone},
        LineCase{"BareFlag", "skip-existing", "skip-existing", kNone, kNone},
        LineCase{"BareFlagInBlanks", "\t quiet \t", "quiet", kNone, kNone},
        LineCase{"EqualsWithBlanks", "retries = 3", "retries", "3", kNone},
        LineCase{"EqualsWithoutBlanks", "retries=3", "retries", "3", kNone},
        LineCase{"EqualsAfterName", "retries= 3", "retries", "3", kNone},
        LineCase{"BlankAlone", "retries 3", "retries", "3", kNone},
        LineCase{"TabAlone", "retries\t3", "retries", "3", kNone},
        LineCase{"TrailingBlanksDropped", "wait = 0.5  \t", "wait", "0.5", kNone},
        LineCase{"InnerBlanksKept", "cookies = my cookies.txt", "cookies", "my cookies.txt", kNone},
        LineCase{"HashInValueKept", "proxy = http://h/#x", "proxy", "http://h/#x", kNone},
        LineCase{"SecondEqualsKept", "proxy = a=b", "proxy", "a=b", kNone},
        LineCase{"EqualsWithNothing", "proxy =", "proxy", "", kNone},
        LineCase{"Quoted", "cookies = \" a b \"", "cookies", " a b ", kNone},
        LineCase{"QuotedEmpty", "proxy \"\"", "proxy", "", kNone},
        LineCase{"QuotedEscapes", R"(cookies = "a\"b\\c")", "cookies", R"(a"b\c)", kNone},
        LineCase{"OtherBackslashStands", R"(cookies = "a\nb")", "cookies", R"(a\nb)", kNone},
        LineCase{"QuotedHash", "proxy = \"# not a comment\"", "proxy", "# not a comment", kNone},
        LineCase{"BlanksAfterQuote", "proxy = \"x\" \t", "proxy", "x", kNone},
        LineCase{"UnquotedQuoteInside", "proxy = a\"b", "proxy", "a\"b", kNone},
        LineCase{"NoClosingQuote", "cookies = \"a b", kNone, kNone, Kind::NoCloseQuote},
        LineCase{"EscapedLastQuote", R"(cookies = "a b\")", kNone, kNone, Kind::NoCloseQuote},
        LineCase{"TextAfterQuote", "cookies = \"a\" b", kNone, kNone, Kind::AfterQuote}),
    agtest::CaseName<ConfigLineTest::ParamType>);

// --- A whole file --------------------------------------------------------------------------

struct FileCase {
    const char* name;
    std::string text;
    std::vector<ConfigEntry> entries;     ///< when the file is good
    std::optional<ConfigProblem> problem; ///< when it is not
};

class ConfigFileTest : public testing::TestWithParam<FileCase> {
protected:
    void SetUp() override {
        char path[] = "/tmp/albumgrab-config-XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        close(fd);
        path_ = path;
        ASSERT_TRUE(agtest::WriteFile(path_, GetParam().text));
    }
    void TearDown() override { unlink(path_.c_str()); }
    std::string path_;
};

TEST_P(ConfigFileTest, GivesItsSettingsWithTheirLines) {
    const FileCase& c = GetParam();
    const ConfigReader::Outcome read = ConfigReader::Read(path_);
    if (c.problem) {
        ASSERT_TRUE(std::holds_alternative<ConfigProblem>(read));
        const auto& problem = std::get<ConfigProblem>(read);
        EXPECT_EQ(problem.kind, c.problem->kind);
        EXPECT_EQ(problem.line, c.problem->line);
        return;
    }
    ASSERT_TRUE(std::holds_alternative<std::vector<ConfigEntry>>(read))
        << "problem at line " << std::get<ConfigProblem>(read).line;
    EXPECT_EQ(std::get<std::vector<ConfigEntry>>(read), c.entries);
}

const std::string kLongValue(kMaxConfigLineBytes - std::string("proxy=").size(), 'x');

INSTANTIATE_TEST_SUITE_P(
    Files, ConfigFileTest,
    testing::Values(FileCase{"Empty", "", {}, std::nullopt},
                    FileCase{"OnlyComments", "# a\n\n  # b\n", {}, std::nullopt},
                    FileCase{"LinesCountedPastSkippedOnes",
                             "# options\n\nquiet\n  \nretries = 3\njobs 4",
                             {{3, "quiet", std::nullopt}, {5, "retries", "3"}, {6, "jobs", "4"}},
                             std::nullopt},
                    FileCase{"CarriageReturnsAndByteOrderMark",
                             "\xEF\xBB\xBFquiet\r\nproxy = \"\"\r\n",
                             {{1, "quiet", std::nullopt}, {2, "proxy", ""}},
                             std::nullopt},
                    FileCase{"LineAtTheCap",
                             "proxy=" + kLongValue + "\n",
                             {{1, "proxy", kLongValue}},
                             std::nullopt},
                    FileCase{"LineTooLong",
                             "quiet\n# fine\nproxy=" + kLongValue + "y\nretries=1\n",
                             {},
                             ConfigProblem{Kind::TooLong, 3, 0}},
                    FileCase{"NoClosingQuoteAtItsLine",
                             "quiet\n\ncookies = \"a.txt\nretries = 1\n",
                             {},
                             ConfigProblem{Kind::NoCloseQuote, 3, 0}},
                    FileCase{"TextAfterQuoteAtItsLine",
                             "\n\n\n\ncookies = \"a\" \"b\"\n",
                             {},
                             ConfigProblem{Kind::AfterQuote, 5, 0}}),
    agtest::CaseName<ConfigFileTest::ParamType>);

TEST(ConfigFileTest, SaysWhyAFileCannotBeRead) {
    const ConfigReader::Outcome missing = ConfigReader::Read("/nonexistent/albumgrab/config");
    ASSERT_TRUE(std::holds_alternative<ConfigProblem>(missing));
    EXPECT_EQ(std::get<ConfigProblem>(missing), (ConfigProblem{Kind::Unreadable, 0, ENOENT}));

    const ConfigReader::Outcome folder = ConfigReader::Read("/tmp");
    ASSERT_TRUE(std::holds_alternative<ConfigProblem>(folder));
    EXPECT_EQ(std::get<ConfigProblem>(folder).kind, Kind::Unreadable);
    EXPECT_EQ(std::get<ConfigProblem>(folder).error, EISDIR);
}

} // namespace
