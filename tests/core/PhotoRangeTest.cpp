/*
 * Checks how ag::PhotoRange reads a list such as "5,8-20,30-" and answers questions about it.
 * Parse returns a variant: one table covers lists that become a range and compares the merged
 * spans, the other covers refused lists and compares the problem reported. The remaining tests
 * parse a good list through RangeOf and ask which numbers it contains, which is the last, how many
 * fall between two bounds and whether it takes everything.
 */
#include "common/core/PhotoRange.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

using Span = ag::PhotoRange::Span;
using Kind = ag::PhotoRange::Problem::Kind;
// The highest number a span can hold; a longer number in a list is brought down to it.
constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();

/// A list that is a range: the spans it merges to.
struct RangeCase {
    const char* name;
    std::string list;
    // In order and apart from each other; a span without a second value is open at the end.
    std::vector<Span> spans;
};

using agtest::PrintTo;

class RangeLists : public testing::TestWithParam<RangeCase> {};

TEST_P(RangeLists, MergeIntoOrderedSpans) {
    const RangeCase& c = GetParam();
    const auto parsed = ag::PhotoRange::Parse(c.list);
    // The check has to stop the test, because std::get below throws when the variant holds a
    // problem. The message reads the problem only when the check fails, so it does not throw for a
    // good list.
    ASSERT_TRUE(std::holds_alternative<ag::PhotoRange>(parsed))
        << "refused as " << static_cast<int>(std::get<ag::PhotoRange::Problem>(parsed).kind);
    EXPECT_EQ(std::get<ag::PhotoRange>(parsed).Spans(), c.spans);
}

// Spans that overlap or touch become one: in "1-3,4-6,7" each item starts right after the one
// before, giving 1 to 7, while "1-3,5-6" lacks 4 and stays as two. An open span takes in whatever
// starts after it. An end too large for 64 bits becomes kLargest, which is still a closed end and
// not an open one.
INSTANTIATE_TEST_SUITE_P(
    Cases, RangeLists,
    testing::Values(RangeCase{"OneNumber", "5", {{5, 5}}}, RangeCase{"Span", "8-20", {{8, 20}}},
                    RangeCase{"OpenEnd", "20-", {{20, std::nullopt}}},
                    RangeCase{"OpenStart", "-10", {{1, 10}}},
                    RangeCase{"SpanOfOne", "7-7", {{7, 7}}},
                    RangeCase{"ListInOrder", "5,8-20,30-", {{5, 5}, {8, 20}, {30, std::nullopt}}},
                    RangeCase{
                        "ListOutOfOrder", "30-,5,8-20", {{5, 5}, {8, 20}, {30, std::nullopt}}},
                    RangeCase{"OverlapsMerge", "1-10,5-15,12", {{1, 15}}},
                    RangeCase{"AdjacentSpansMerge", "1-3,4-6,7", {{1, 7}}},
                    RangeCase{"GapStaysAGap", "1-3,5-6", {{1, 3}, {5, 6}}},
                    RangeCase{"InsideAnOpenSpan", "10-,12-20,40", {{10, std::nullopt}}},
                    RangeCase{"OpenSpanSwallowsLaterOnes", "3-5,4-", {{3, std::nullopt}}},
                    RangeCase{"RepeatedNumber", "4,4,4", {{4, 4}}},
                    RangeCase{"BlanksAroundItemsAndDash", " 5 ,\t8 - 20 ", {{5, 5}, {8, 20}}},
                    RangeCase{"LeadingZeros", "007-010", {{7, 10}}},
                    RangeCase{"PastAnyAlbum", "200000-300000", {{200000, 300000}}},
                    RangeCase{"PastSixtyFourBits", "5-99999999999999999999999", {{5, kLargest}}}),
    agtest::CaseName<RangeCase>);

/// A list that is no range: why, and the item that says so.
struct RefusedCase {
    const char* name;
    std::string list;
    Kind kind;
    // The whole item as written, without the blanks around it: " 9-8 " is reported as "9-8".
    std::string item;
};

class RefusedLists : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedLists, NameTheirFirstBadItem) {
    const RefusedCase& c = GetParam();
    const auto parsed = ag::PhotoRange::Parse(c.list);
    ASSERT_TRUE(std::holds_alternative<ag::PhotoRange::Problem>(parsed));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(std::get<ag::PhotoRange::Problem>(parsed), (ag::PhotoRange::Problem{c.kind, c.item}));
}

// Items are judged from the left, so "1,x,0" names "x" and not the zero after it. A zero at either
// end of a span is reported as Zero, even in "-0", where the end would also lie before the implied
// start of 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedLists,
    testing::Values(RefusedCase{"Empty", "", Kind::EmptyItem, ""},
                    RefusedCase{"Blank", "  ", Kind::EmptyItem, ""},
                    RefusedCase{"TrailingComma", "5,", Kind::EmptyItem, ""},
                    RefusedCase{"LeadingComma", ",5", Kind::EmptyItem, ""},
                    RefusedCase{"TwoCommas", "1,,3", Kind::EmptyItem, ""},
                    RefusedCase{"Zero", "0", Kind::Zero, "0"},
                    RefusedCase{"ZeroAsFirst", "0-5", Kind::Zero, "0-5"},
                    RefusedCase{"ZeroAsLast", "-0", Kind::Zero, "-0"},
                    RefusedCase{"ZerosInAList", "3,00", Kind::Zero, "00"},
                    RefusedCase{"Reversed", "3-1", Kind::Reversed, "3-1"},
                    RefusedCase{"ReversedInAList", "1, 9-8 ,20", Kind::Reversed, "9-8"},
                    RefusedCase{"DashAlone", "-", Kind::Malformed, "-"},
                    RefusedCase{"TwoDashes", "1-2-3", Kind::Malformed, "1-2-3"},
                    RefusedCase{"DoubleDash", "--5", Kind::Malformed, "--5"},
                    RefusedCase{"PlusSign", "+5", Kind::Malformed, "+5"},
                    RefusedCase{"Letters", "five", Kind::Malformed, "five"},
                    RefusedCase{"Fraction", "2.5", Kind::Malformed, "2.5"},
                    RefusedCase{"BlankInsideANumber", "1 2", Kind::Malformed, "1 2"},
                    RefusedCase{"Semicolons", "1;3", Kind::Malformed, "1;3"},
                    RefusedCase{"Colon", "1:3", Kind::Malformed, "1:3"},
                    RefusedCase{"Hex", "0x10", Kind::Malformed, "0x10"},
                    RefusedCase{"FirstBadItemIsNamed", "1,x,0", Kind::Malformed, "x"}),
    agtest::CaseName<RefusedCase>);

// For good lists only: a refused one makes std::get throw std::bad_variant_access.
ag::PhotoRange RangeOf(const std::string& list) {
    return std::get<ag::PhotoRange>(ag::PhotoRange::Parse(list));
}

TEST(PhotoRange, ContainsTheNumbersOfItsSpansAndNoOthers) {
    const ag::PhotoRange range = RangeOf("5,8-20,30-");
    std::vector<std::int64_t> taken;
    // 1 to 35 passes both sides of each closed edge, such as 7 and 8 or 20 and 21, and goes some
    // way into the open span.
    for (std::int64_t n = 1; n <= 35; ++n)
        if (range.Contains(n))
            taken.push_back(n);
    std::vector<std::int64_t> expected{5};
    for (std::int64_t n = 8; n <= 20; ++n)
        expected.push_back(n);
    for (std::int64_t n = 30; n <= 35; ++n)
        expected.push_back(n);
    EXPECT_EQ(taken, expected);
    EXPECT_TRUE(range.Contains(kLargest));
    EXPECT_FALSE(range.Contains(0));
    EXPECT_FALSE(RangeOf("2-3").Contains(kLargest));
}

// The answer does not depend on the order of the list. A default range has no last number, since
// it takes them all.
TEST(PhotoRange, LastIsTheHighestNumberOrNothingForAnOpenEnd) {
    EXPECT_EQ(RangeOf("5,8-20").Last(), 20);
    EXPECT_EQ(RangeOf("8-20,5").Last(), 20);
    EXPECT_EQ(RangeOf("-10").Last(), 10);
    EXPECT_EQ(RangeOf("5,20-").Last(), std::nullopt);
    EXPECT_EQ(ag::PhotoRange().Last(), std::nullopt);
}

TEST(PhotoRange, CountsTheNumbersItTakesBetweenTwoBounds) {
    const ag::PhotoRange range = RangeOf("5,8-20,30-");
    // Both bounds are included: the 5, then 8 to 20, then 30 to 35.
    EXPECT_EQ(range.CountIn(1, 35), 1 + 13 + 6);
    EXPECT_EQ(range.CountIn(10, 12), 3);
    EXPECT_EQ(range.CountIn(21, 29), 0);
    // Bounds in the wrong order count as nothing, not as a negative number.
    EXPECT_EQ(range.CountIn(12, 10), 0);
    EXPECT_EQ(ag::PhotoRange().CountIn(1, 100000), 100000);
}

TEST(PhotoRange, TakesAllOnlyWhenEveryNumberFromOneIsTaken) {
    EXPECT_TRUE(ag::PhotoRange().TakesAll());
    EXPECT_TRUE(RangeOf("1-").TakesAll());
    // The two items touch and merge into one span that is open from 1.
    EXPECT_TRUE(RangeOf("1-4,5-").TakesAll());
    EXPECT_FALSE(RangeOf("2-").TakesAll());
    EXPECT_FALSE(RangeOf("1-100000").TakesAll());
}

} // namespace
