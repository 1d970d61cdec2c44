/*
 * Runs ag::StrToInt over a table of texts, comparing the number for a valid row and the exact
 * EConvertError message for a refused one, and checks ag::IntToStr at zero, a negative number and
 * the largest int.
 */
#include "common/core/Convert.h"
#include "common/core/Exceptions.h"

#include <gtest/gtest.h>

namespace {

struct StrToIntCase {
    const char* text;
    bool valid;
    int value;
};

void PrintTo(const StrToIntCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class StrToIntTest : public ::testing::TestWithParam<StrToIntCase> {};

TEST_P(StrToIntTest, FollowsTheWindowLibrarysRules) {
    const auto& c = GetParam();
    if (c.valid) {
        EXPECT_EQ(ag::StrToInt(c.text), c.value);
    } else {
        // EXPECT_THROW would not look at the message, so the error is caught by hand; FAIL()
        // leaves the test when nothing was thrown.
        try {
            ag::StrToInt(c.text);
            FAIL() << "no error for '" << c.text << "'";
        } catch (const ag::EConvertError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "'" + std::string(c.text) + "' is not a valid integer value");
        }
    }
}

// Leading blanks pass but a trailing one does not; "$", "x" and "0x" mean hexadecimal, so "$1F"
// gives 1*16 + 15 = 31. The smallest int is written -2147483647 - 1 because 2147483648 does not
// fit an int.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrToIntTest,
    ::testing::Values(
        StrToIntCase{"25", true, 25}, StrToIntCase{"007", true, 7}, StrToIntCase{"  12", true, 12},
        StrToIntCase{" 5", true, 5}, StrToIntCase{"+3", true, 3}, StrToIntCase{"-5", true, -5},
        StrToIntCase{"$1F", true, 31}, StrToIntCase{"x10", true, 16},
        StrToIntCase{"0x10", true, 16}, StrToIntCase{"2147483647", true, 2147483647},
        StrToIntCase{"-2147483648", true, -2147483647 - 1}, StrToIntCase{"2147483648", false, 0},
        StrToIntCase{"99999999999999999999", false, 0}, StrToIntCase{"", false, 0},
        StrToIntCase{" ", false, 0}, StrToIntCase{"-", false, 0}, StrToIntCase{"12 ", false, 0},
        StrToIntCase{"_0001", false, 0}, StrToIntCase{"a12", false, 0}));

TEST(IntToStr, PlainDecimal) {
    EXPECT_EQ(ag::IntToStr(0), "0");
    EXPECT_EQ(ag::IntToStr(-4), "-4");
    EXPECT_EQ(ag::IntToStr(2147483647), "2147483647");
}

} // namespace
