/*
 * Checks, one table row per test, how ColumnsFrom picks a width: a reported size wins over the
 * columns text, and 80 stands in when neither is usable.
 */
#include "common/cli/Terminal.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct ColumnsCase {
    const char* name;
    // 0 means that no size was reported, so the text decides.
    int reported;
    // Null means no text at all, a separate case from the empty string.
    const char* columns;
    int expected;
};

using agtest::PrintTo;

class TerminalColumns : public testing::TestWithParam<ColumnsCase> {};

TEST_P(TerminalColumns, TheTerminalsOwnSizeThenColumnsThenEighty) {
    EXPECT_EQ(ag::cli::ColumnsFrom(GetParam().reported, GetParam().columns), GetParam().expected);
}

// The text counts only as a whole: "4x" gives 80, not 4. 99999999999 overflows a 32-bit int and
// gives 80, while 100000 is still taken.
INSTANTIATE_TEST_SUITE_P(Cases, TerminalColumns,
                         testing::Values(ColumnsCase{"ReportedWins", 120, "40", 120},
                                         ColumnsCase{"ColumnsWhenNoneReported", 0, "40", 40},
                                         ColumnsCase{"EightyWithNeither", 0, nullptr, 80},
                                         ColumnsCase{"EmptyColumns", 0, "", 80},
                                         ColumnsCase{"NotANumber", 0, "4x", 80},
                                         ColumnsCase{"Zero", 0, "0", 80},
                                         ColumnsCase{"Negative", 0, "-40", 80},
                                         ColumnsCase{"Huge", 0, "99999999999", 80},
                                         ColumnsCase{"Largest", 0, "100000", 100000}),
                         agtest::CaseName<ColumnsCase>);

} // namespace
