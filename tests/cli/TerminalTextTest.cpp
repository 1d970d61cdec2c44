#include "common/cli/TerminalText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using ag::cli::TerminalText;

struct EscapeCase {
    std::string name;
    std::string text;
    std::string shown;
};

void PrintTo(const EscapeCase& c, std::ostream* os) {
    *os << c.name;
}

class TerminalTextTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(TerminalTextTest, ShowsWhatTheTerminalMustShow) {
    EXPECT_EQ(TerminalText(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalTextTest,
    testing::Values(EscapeCase{"PlainTextKept", "404 Not Found", "404 Not Found"},
                    EscapeCase{"CyrillicKept", "Скачивание: изображение 1 из 25 ...",
                               "Скачивание: изображение 1 из 25 ..."},
                    EscapeCase{"FourByteCharacterKept", "\xF0\x9F\x93\xB7 photo",
                               "\xF0\x9F\x93\xB7 photo"},
                    EscapeCase{"BackslashKept", "C:\\photos", "C:\\photos"},
                    EscapeCase{"EmptyText", "", ""},
                    // A title change, a bell and a screen wipe sent as a status line.
                    EscapeCase{"EscapeSequences", "404 \x1b]2;owned\x07\x1b[2J",
                               "404 \\033]2;owned\\007\\033[2J"},
                    EscapeCase{"CarriageReturnLineFeedAndTab", "a\rb\nc\td", "a\\015b\\012c\\011d"},
                    EscapeCase{"NulByte", std::string("a\0b", 3), "a\\000b"},
                    EscapeCase{"Delete", "a\x7F", "a\\177"},
                    // U+009B is the one-character CSI of the C1 set.
                    EscapeCase{"C1ControlsAsUtf8",
                               "a\xC2\x9B"
                               "2J\xC2\x80\xC2\x9F\xC2\xA0",
                               "a\\302\\2332J\\302\\200\\302\\237\xC2\xA0"},
                    // A Windows-1251 page's bytes (0x9B is CSI there as a raw byte) are no UTF-8.
                    EscapeCase{"RawHighBytes", "\x9B\xF4\xEE\xF2\xEE", "\\233\\364\\356\\362\\356"},
                    EscapeCase{"OverlongForm", "\xC0\xAF\xE0\x80\xAF", "\\300\\257\\340\\200\\257"},
                    EscapeCase{"Surrogate", "\xED\xA0\x80", "\\355\\240\\200"},
                    EscapeCase{"PastLastCodePoint", "\xF4\x90\x80\x80", "\\364\\220\\200\\200"},
                    EscapeCase{"CutSequenceAtEnd", "ok\xD0", "ok\\320"},
                    EscapeCase{"CutSequenceBeforeAscii", "\xE2\x82x", "\\342\\202x"}),
    [](const testing::TestParamInfo<EscapeCase>& info) { return info.param.name; });

} // namespace
