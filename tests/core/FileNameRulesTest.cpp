#include "common/core/FileNameRules.h"
#include "common/core/Cp1251.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct NameCase {
    std::string title;
    std::string name;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << '"' << c.title << '"';
}

class BareFileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(BareFileNameTest, NamesAFileInsideTheFolder) {
    EXPECT_EQ(ag::BareFileName(GetParam().title), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BareFileNameTest,
    ::testing::Values(NameCase{"Sea", "Sea"}, NameCase{"Sea 5", "Sea 5"},
                      NameCase{"Море и небо", "Море и небо"},
                      NameCase{"a\\b/c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
                      NameCase{"../../etc/passwd", "___.._etc_passwd"}, NameCase{"..", "__"},
                      NameCase{".hidden", "_hidden"},
                      NameCase{"tab\there\nline\x7f", "tab_here_line_"},
                      // C1 controls (U+0080..U+009F, two bytes each in
                      // UTF-8) become one "_" like C0 and DEL; the
                      // letters next to them stay.
                      NameCase{"a\u0080b\u0098c\u009fd", "a_b_c_d"}, NameCase{"\u0085", "_"},
                      NameCase{"\u00a0\u00bfЖ\u00ff", "\u00a0\u00bfЖ\u00ff"},
                      NameCase{"", "untitled"}, NameCase{"  spaced  ", "  spaced  "},
                      // A title that shows nothing gets the empty
                      // title's name: blanks, no-break spaces, soft
                      // hyphens, zero-width and direction marks.
                      NameCase{" ", "untitled"}, NameCase{"   ", "untitled"},
                      NameCase{"\u00a0", "untitled"}, NameCase{"\u00ad\u00ad", "untitled"},
                      NameCase{" \u00a0\u00ad\u200b\u200f\ufeff", "untitled"},
                      NameCase{"\u2003\u3000", "untitled"},
                      // One visible character keeps the title.
                      NameCase{"\u00a0.\u00a0", "\u00a0.\u00a0"}, NameCase{"\u00adЖ", "\u00adЖ"},
                      // Controls become "_", which shows.
                      NameCase{" \t ", " _ "}, NameCase{"&amp; <b>", "&amp; _b_"}));

class FolderNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(FolderNameTest, NamesAFolderInsideTheFolder) {
    const std::string name = ag::FolderName(GetParam().title);
    EXPECT_EQ(name, GetParam().name);
    EXPECT_EQ(ag::FolderName(name), name) << "a name it gives changes again";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderNameTest,
    ::testing::Values(NameCase{"vasya_123", "vasya_123"}, NameCase{"Вася_12", "Вася_12"},
                      NameCase{"u_7@127.0.0.1_8080", "u_7@127.0.0.1_8080"}, NameCase{"._7", "__7"},
                      NameCase{".", "_"}, NameCase{"..", "__"}, NameCase{"a/../b", "a_.._b"},
                      NameCase{"/abs", "_abs"}, NameCase{"a\u009bb\x7f\x01", "a_b__"},
                      // One "_" for each byte that is not part of well-formed UTF-8: lone
                      // continuation bytes, a cut sequence, an overlong form, a surrogate.
                      NameCase{"a\xff\xfe"
                               "b",
                               "a__b"},
                      NameCase{"\x80\xbf", "__"}, NameCase{"x\xe2\x82", "x__"},
                      NameCase{"\xc0\xaf", "__"}, NameCase{"\xed\xa0\x80", "___"},
                      NameCase{"ж\xd0", "ж_"}));

TEST(BareFileName, CutsLongTitlesAtACharacterBoundary) {
    std::string title;
    for (int i = 0; i < 300; ++i)
        title += "ж"; // two bytes each
    const std::string name = ag::BareFileName(title);
    EXPECT_LE(name.size(), ag::kMaxBareNameBytes);
    EXPECT_GE(name.size(), ag::kMaxBareNameBytes - 1);
    EXPECT_EQ(name.size() % 2, 0u) << "a character was cut in half";
    EXPECT_EQ(name, title.substr(0, name.size()));
    EXPECT_LE(name.size() + ag::kCounterReserveBytes + ag::kPhotoExtension.size() +
                  ag::kSpareNameBytes,
              ag::kMaxFileNameBytes);
}

TEST(BareFileName, TitleBytesThatDecodeToC1ControlsLeaveNoControlInTheName) {
    // 0x98 has no character in Windows-1251; its decoder gives U+0098. 0x88 is the euro sign
    // and 0xA0 a no-break space, both ordinary characters.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Sea\x98", "Sea_"},
        {"\x98\x98", "__"},
        {"\x88 \xA0\xC6", "€ \u00a0Ж"},
    };
    for (const auto& [title, name] : cases)
        EXPECT_EQ(ag::BareFileName(ag::Cp1251ToUtf8(title)), name) << title;
}

} // namespace
