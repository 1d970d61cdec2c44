#include "common/cli/TerminalText.h"

#include "tests/support/CaseName.h"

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

using agtest::PrintTo;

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
                    EscapeCase{"CutSequenceBeforeAscii", "\xE2\x82x", "\\342\\202x"},
                    // Characters that reorder the text around them or show nothing: an
                    // override that spells "exe.jpg" backwards, an isolate, the Arabic letter
                    // mark, zero-width ones, the byte order mark and the soft hyphen.
                    EscapeCase{"DirectionOverride", "a\u202Egpj.exe\u202Cb",
                               "a\\342\\200\\256gpj.exe\\342\\200\\254b"},
                    EscapeCase{"EveryDirectionControl",
                               "\u202A\u202B\u202D\u2066\u2067\u2068\u2069\u061C\u200E\u200F",
                               "\\342\\200\\252\\342\\200\\253\\342\\200\\255\\342\\201\\246"
                               "\\342\\201\\247\\342\\201\\250\\342\\201\\251\\330\\234"
                               "\\342\\200\\216\\342\\200\\217"},
                    EscapeCase{"ZeroWidthAndSoftHyphen", "a\u200Bb\u200Cc\u200Dd\uFEFFe\u00ADf",
                               "a\\342\\200\\213b\\342\\200\\214c\\342\\200\\215d\\357\\273\\277e"
                               "\\302\\255f"},
                    // Their neighbours stay: a no-break space, the dashes and spaces of the
                    // same block, an Arabic letter.
                    EscapeCase{"NeighboursKept", "\u00A0\u2010\u2009\u202F\u0628",
                               "\u00A0\u2010\u2009\u202F\u0628"}),
    agtest::CaseName<EscapeCase>);

struct BreakCase {
    std::string name;
    std::string text;
    int columns;
    int indent;
    std::string lines;
};

class BrokenAtSpaces : public testing::TestWithParam<BreakCase> {};

TEST_P(BrokenAtSpaces, EveryLineKeepsOffTheLastColumnAndNoWordIsSplit) {
    const BreakCase& c = GetParam();
    EXPECT_EQ(ag::cli::BrokenAtSpaces(c.text, c.columns, c.indent), c.lines);
}

const std::string kNotice = "Остановка после изображений, которые уже скачиваются; нажмите Ctrl-C "
                            "ещё раз, чтобы остановить сразу";

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenAtSpaces,
    testing::Values(BreakCase{"FitsWhole", kNotice, 200, 0, kNotice},
                    BreakCase{"FortyColumns", kNotice, 40, 0,
                              "Остановка после изображений, которые\nуже скачиваются; нажмите "
                              "Ctrl-C ещё\nраз, чтобы остановить сразу"},
                    // "которые" would end the first line in column 37, past 40 with an echoed
                    // "^C" before it.
                    BreakCase{"RoomForAnEchoBefore", kNotice, 38, 2,
                              "Остановка после изображений,\nкоторые уже скачиваются; нажмите\n"
                              "Ctrl-C ещё раз, чтобы остановить\nсразу"},
                    // Exactly the width is one column too many.
                    BreakCase{"ExactWidthBreaks", "aaaa bbbb", 9, 0, "aaaa\nbbbb"},
                    BreakCase{"OneShortFits", "aaaa bbbb", 10, 0, "aaaa bbbb"},
                    BreakCase{"WordWiderThanALine", "a bbbbbbbbbb c", 5, 0, "a\nbbbbbbbbbb\nc"},
                    BreakCase{"WideCharactersTakeTwo", "下载 下载 下载", 10, 0, "下载 下载\n下载"}),
    agtest::CaseName<BreakCase>);

TEST(TerminalColumnsOf, WideCharactersTakeTwoCombiningOnesNone) {
    EXPECT_EQ(ag::cli::ColumnsOf("Фото 下载 e\u0301"), 11);
    EXPECT_EQ(ag::cli::FittingStart("Фото下载", 5), "Фото");
    EXPECT_EQ(ag::cli::FittingStart("Фото下载", 6), "Фото下");
}

} // namespace
