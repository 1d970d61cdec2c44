/*
 * Checks four parsers of option texts against tables: a whole number within bounds, a plain
 * decimal, a time in seconds and a rate with a suffix. Each row carries a text, the parser's
 * further arguments if it has any, and the expected optional; a parameterized test hands the row
 * to the parser and compares the optionals, so a refused text never passes for a zero. The PrintTo
 * overloads quote the text in failure output, which keeps empty and space-padded texts visible.
 * One more test ties the upper limit of a time to the parser's own constant.
 */
#include "common/cli/OptionValues.h"

#include "common/cli/CommandLineOptions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace {

using namespace std::chrono_literals;

// Each parser against the texts it takes and the texts it refuses; nothing stands for refused.

struct NumberCase {
    std::string text;
    int low;
    int high;
    std::optional<int> number;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type; the same holds for the overloads below.
void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << '"' << c.text << "\" in " << c.low << ".." << c.high;
}

class NumberInTest : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberInTest, TakesAWholeNumberWithinItsBounds) {
    EXPECT_EQ(ag::cli::NumberIn(GetParam().text, GetParam().low, GetParam().high),
              GetParam().number);
}

// Both bounds are inclusive. Leading zeros are read as decimal, "007" giving 7, and a minus is
// taken where the range allows it, but a plus is not. "99999999999" does not fit a 32-bit int and
// must be refused, not wrapped into the range.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberInTest,
    testing::Values(NumberCase{"1", 1, 16, 1}, NumberCase{"16", 1, 16, 16},
                    NumberCase{"0", 0, 100, 0}, NumberCase{"007", 0, 100, 7},
                    NumberCase{"0", 1, 16, std::nullopt}, NumberCase{"17", 1, 16, std::nullopt},
                    NumberCase{"-1", -5, 5, -1}, NumberCase{"+4", 1, 16, std::nullopt},
                    NumberCase{" 4", 1, 16, std::nullopt}, NumberCase{"4 ", 1, 16, std::nullopt},
                    NumberCase{"4.0", 1, 16, std::nullopt}, NumberCase{"", 0, 16, std::nullopt},
                    NumberCase{"many", 0, 16, std::nullopt},
                    NumberCase{"99999999999", 0, 100, std::nullopt}));

struct DecimalCase {
    std::string text;
    std::optional<double> value;
};

void PrintTo(const DecimalCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class DecimalOfTest : public testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalOfTest, TakesOnlyDigitsAndOnePoint) {
    // Doubles are compared exactly. The values in the table, such as 0.25 and 0.5, have exact
    // binary forms; a row like "0.1" would also depend on how the parser rounds.
    EXPECT_EQ(ag::cli::DecimalOf(GetParam().text), GetParam().value);
}

// Digits may be missing on one side of the point but not on both. Signs, exponents, "inf",
// hexadecimal and leading spaces, which strtod would accept, are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalOfTest,
    testing::Values(DecimalCase{"2", 2.0}, DecimalCase{"0.25", 0.25}, DecimalCase{".5", 0.5},
                    DecimalCase{"5.", 5.0}, DecimalCase{"0", 0.0}, DecimalCase{"", std::nullopt},
                    DecimalCase{".", std::nullopt}, DecimalCase{"1.2.3", std::nullopt},
                    DecimalCase{"-1", std::nullopt}, DecimalCase{"+1", std::nullopt},
                    DecimalCase{"1e3", std::nullopt}, DecimalCase{"inf", std::nullopt},
                    DecimalCase{"0x10", std::nullopt}, DecimalCase{" 1", std::nullopt}));

struct SecondsCase {
    std::string text;
    // Passed on to the parser: with true a time of zero is refused, with false "0" gives 0ms.
    bool aboveZero;
    std::optional<std::chrono::milliseconds> time;
};

void PrintTo(const SecondsCase& c, std::ostream* os) {
    *os << '"' << c.text << '"' << (c.aboveZero ? " above 0" : "");
}

class SecondsOfTest : public testing::TestWithParam<SecondsCase> {};

TEST_P(SecondsOfTest, GivesMillisecondsUpToADay) {
    EXPECT_EQ(ag::cli::SecondsOf(GetParam().text, GetParam().aboveZero), GetParam().time);
}

// Zero is judged after rounding to milliseconds: "0.0005" is half a millisecond and becomes 1ms,
// while "0.0004" rounds to 0 and is refused where the time must be above zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, SecondsOfTest,
    testing::Values(SecondsCase{"0", false, 0ms}, SecondsCase{"0", true, std::nullopt},
                    SecondsCase{"0.0004", true, std::nullopt}, SecondsCase{"0.0005", true, 1ms},
                    SecondsCase{"0.2", true, 200ms}, SecondsCase{"2.5", false, 2500ms},
                    SecondsCase{"86400", true, 86400000ms},
                    SecondsCase{"86400.1", false, std::nullopt},
                    SecondsCase{"-1", false, std::nullopt}, SecondsCase{"1s", true, std::nullopt},
                    SecondsCase{"", false, std::nullopt}));

// Takes the limit from kMaxSeconds and so follows a change of it, whereas the rows with 86400
// above would need editing.
TEST(SecondsOf, TakesUpToTheMostSecondsAndNoMore) {
    // Widened before multiplying, so that the product is not computed in int.
    EXPECT_EQ(ag::cli::SecondsOf(std::to_string(ag::cli::kMaxSeconds), true),
              std::chrono::milliseconds(std::int64_t{ag::cli::kMaxSeconds} * 1000));
    EXPECT_EQ(ag::cli::SecondsOf(std::to_string(ag::cli::kMaxSeconds + 1), true), std::nullopt);
}

struct RateCase {
    std::string text;
    std::optional<std::int64_t> rate;
};

void PrintTo(const RateCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class RateOfTest : public testing::TestWithParam<RateCase> {};

TEST_P(RateOfTest, ReadsWgetsSuffixes) {
    EXPECT_EQ(ag::cli::RateOf(GetParam().text), GetParam().rate);
}

// Suffixes multiply by 1024 or 1048576 in either case: "2.5k" is 2.5 * 1024 = 2560. The result is
// rounded, so "0.6" gives 1 and "0.4" falls to 0 and is refused. The upper limit of
// 1000000000000000 applies after the suffix: "1000000000m" is about 1.05 times that and is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, RateOfTest,
    testing::Values(RateCase{"1", 1}, RateCase{"200", 200}, RateCase{"10k", 10240},
                    RateCase{"10K", 10240}, RateCase{"2.5k", 2560}, RateCase{"1m", 1048576},
                    RateCase{"1.5M", 1572864}, RateCase{"0.4", std::nullopt}, RateCase{"0.6", 1},
                    RateCase{"0", std::nullopt}, RateCase{"0k", std::nullopt},
                    RateCase{"k", std::nullopt}, RateCase{"10g", std::nullopt},
                    RateCase{"10kk", std::nullopt}, RateCase{"-1k", std::nullopt},
                    RateCase{"1000000000000000", 1000000000000000},
                    RateCase{"1000000000000001", std::nullopt},
                    RateCase{"1000000000m", std::nullopt}, RateCase{"", std::nullopt}));

} // namespace
