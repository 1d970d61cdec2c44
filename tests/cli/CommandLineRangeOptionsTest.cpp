// The options that pick an album's photos and keep its failures: --range and --error-file, as
// both programs parse them.

#include "tests/cli/CommandLineOptionsTest.h"
#include "tests/support/CaseName.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ag::cli::test::kAlbum;
using ag::cli::test::kFolder;
using ag::cli::test::ParseAs;

/// The forms that every refusal of a list shows.
const std::string kForms = "it takes photo numbers from 1 separated by commas: 5, 8-20, 20- "
                           "(from 20 to the last), -10 (the first 10), such as 1-3,7,20-";

struct RangeCase {
    const char* name;
    std::vector<std::string> arguments; ///< after the program's name
    /// For a job: the photos of 1 to 25 it takes; for bad usage, nothing.
    std::optional<std::vector<int>> taken;
    /// For bad usage: the message, up to the forms that follow it.
    std::string problem = {};
};

using agtest::PrintTo;

class RangeOptionTest : public testing::TestWithParam<RangeCase> {};

TEST_P(RangeOptionTest, TakesAListOfPhotosOrShowsTheFormsItTakes) {
    const RangeCase& c = GetParam();
    for (const bool skipOption : {true, false}) {
        const auto parsed = ParseAs(skipOption, c.arguments);
        if (!c.taken) {
            EXPECT_FALSE(parsed.invocation.has_value());
            EXPECT_EQ(parsed.exitStatus, 2);
            EXPECT_EQ(parsed.err.substr(0, parsed.err.find('\n')),
                      (skipOption ? "albumgrab: " : "albumgrab-legacy: ") + c.problem +
                          (c.problem.starts_with("option") ? "" : "; " + kForms));
            continue;
        }
        ASSERT_TRUE(parsed.invocation.has_value()) << parsed.err;
        std::vector<int> taken;
        for (int n = 1; n <= 25; ++n)
            if (parsed.invocation->range.Contains(n))
                taken.push_back(n);
        EXPECT_EQ(taken, *c.taken);
    }
}

std::vector<int> From(int first, int last) {
    std::vector<int> numbers;
    for (int n = first; n <= last; ++n)
        numbers.push_back(n);
    return numbers;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RangeOptionTest,
    testing::Values(
        RangeCase{"NotGiven", {kAlbum, kFolder}, From(1, 25)},
        RangeCase{"One", {"--range", "5", kAlbum, kFolder}, std::vector<int>{5}},
        RangeCase{"Span", {kAlbum, kFolder, "--range=8-12"}, From(8, 12)},
        RangeCase{"OpenEnd", {"--range", "20-", kAlbum, kFolder}, From(20, 25)},
        RangeCase{"OpenStart", {"--range", "-3", kAlbum, kFolder}, From(1, 3)},
        RangeCase{"ListWithOverlaps",
                  {"--range", "2,10-11,11-12,1", kAlbum, kFolder},
                  std::vector<int>{1, 2, 10, 11, 12}},
        RangeCase{"PastAnyAlbum", {"--range", "500-", kAlbum, kFolder}, std::vector<int>{}},
        RangeCase{"Shortened", {"--ra", "4", kAlbum, kFolder}, std::vector<int>{4}},
        RangeCase{"LastGivenWins",
                  {"--range", "4", "--range", "6", kAlbum, kFolder},
                  std::vector<int>{6}},
        RangeCase{"Zero",
                  {"--range", "0", kAlbum, kFolder},
                  std::nullopt,
                  "--range counts photos from 1, not from 0: '0'"},
        RangeCase{"Reversed",
                  {"--range", "1,3-1", kAlbum, kFolder},
                  std::nullopt,
                  "--range has a span that runs backwards: '3-1'"},
        RangeCase{
            "Empty", {"--range=", kAlbum, kFolder}, std::nullopt, "--range has an empty item"},
        RangeCase{"TrailingComma",
                  {"--range", "1-3,", kAlbum, kFolder},
                  std::nullopt,
                  "--range has an empty item"},
        RangeCase{"Letters",
                  {"--range", "first", kAlbum, kFolder},
                  std::nullopt,
                  "--range has an item that is no photo number and no span: 'first'"},
        RangeCase{"NegativeLooking",
                  {"--range=--2", kAlbum, kFolder},
                  std::nullopt,
                  "--range has an item that is no photo number and no span: '--2'"},
        RangeCase{"ControlsEscaped",
                  {"--range", "1,\x1b[2J", kAlbum, kFolder},
                  std::nullopt,
                  "--range has an item that is no photo number and no span: '\\033[2J'"},
        RangeCase{"MissingValue",
                  {kAlbum, kFolder, "--range"},
                  std::nullopt,
                  "option '--range' requires an argument"}),
    agtest::CaseName<RangeCase>);

class ErrorFileOptionTest : public testing::Test {
protected:
    agtest::ScratchFolder scratch_;
    std::string folder_ = scratch_.Path();
};

TEST_F(ErrorFileOptionTest, TakesAFileThatCanBeAppendedToAndCreatesNothing) {
    const std::string file = folder_ + "/errors.txt";
    for (const bool skipOption : {true, false}) {
        const auto parsed = ParseAs(skipOption, {"--error-file", file, kAlbum, kFolder});
        ASSERT_TRUE(parsed.invocation.has_value()) << parsed.err;
        EXPECT_EQ(parsed.invocation->errorFile, file);
        EXPECT_EQ(ParseAs(skipOption, {kAlbum, kFolder}).invocation->errorFile, std::nullopt);
    }
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(ErrorFileOptionTest, RefusesAFileThatCannotBeAppendedToUnlessListing) {
    for (const auto& [file, reason] :
         {std::pair{folder_, "Is a directory"},
          std::pair{folder_ + "/missing/errors.txt", "No such file or directory"}}) {
        const auto parsed = ParseAs(true, {"--error-file", file, kAlbum, kFolder});
        EXPECT_FALSE(parsed.invocation.has_value());
        EXPECT_EQ(parsed.exitStatus, 2);
        EXPECT_EQ(parsed.err.substr(0, parsed.err.find('\n')),
                  "albumgrab: cannot append to the error file '" + file + "': " + reason);
        // A listing writes none, so it does not care.
        EXPECT_TRUE(ParseAs(true, {"-g", "--error-file", file, kAlbum, kFolder}).invocation);
    }
}

} // namespace
