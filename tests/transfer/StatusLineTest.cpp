/*
 * Checks how one raw header line is split into a status code and the text after the version. A
 * line that is no status line gives no value at all, while a status line without a usable code
 * still gives one, with code 0.
 */
#include "common/transfer/StatusLine.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

namespace {

struct StatusCase {
    const char* name;
    std::string line;
    bool isStatus;
    int code;
    std::string text;
};

using agtest::PrintTo;

class StatusLineTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusLineTest, CodeAndTextAsSent) {
    const StatusCase& c = GetParam();
    const auto status = ag::StatusLine::Parse(c.line);
    // Must be an ASSERT: the lines below read the parsed value.
    ASSERT_EQ(status.has_value(), c.isStatus);
    if (!status)
        return;
    EXPECT_EQ(status->code, c.code);
    EXPECT_EQ(status->text, c.text);
}

// Only a number of exactly three digits counts as a code, so "2000 Odd" gives 0 but keeps its
// text. Spaces before the code and the line end are dropped; those inside the reason stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusLineTest,
    ::testing::Values(
        StatusCase{"Usual", "HTTP/1.1 404 Not Found\r\n", true, 404, "404 Not Found"},
        StatusCase{"OldVersionNoReason", "HTTP/1.0 200\r\n", true, 200, "200"},
        StatusCase{"ReasonSpacesKept", "HTTP/1.1 302 Moved  Away \r\n", true, 302,
                   "302 Moved  Away"},
        StatusCase{"SpacesBeforeCode", "HTTP/1.1   503 Busy\r\n", true, 503, "503 Busy"},
        StatusCase{"CaseOfVersionIgnored", "http/1.0 301 Moved\n", true, 301, "301 Moved"},
        StatusCase{"NoCode", "HTTP/1.1 OK\r\n", true, 0, "OK"},
        StatusCase{"FourDigits", "HTTP/1.1 2000 Odd\r\n", true, 0, "2000 Odd"},
        StatusCase{"VersionOnly", "HTTP/1.1\r\n", true, 0, ""},
        StatusCase{"HeaderLine", "Location: HTTP/1.1 200\r\n", false, 0, ""},
        StatusCase{"EmptyLine", "\r\n", false, 0, ""}),
    agtest::CaseName<StatusLineTest::ParamType>);

} // namespace
