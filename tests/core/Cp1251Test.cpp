/*
 * Checks the conversion between Windows-1251 bytes and UTF-8 text both ways, first on fixed pairs,
 * then by a round trip of the bytes 1 to 255, then on text that the code page cannot hold.
 */
#include "common/core/Cp1251.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Cp1251, DecodesAndEncodesCyrillic) {
    EXPECT_EQ(ag::Cp1251ToUtf8("\xF4\xEE\xF2\xEE"), "фото");
    EXPECT_EQ(ag::Cp1251ToUtf8("\xC5\xB8 abc"), "Её abc");
    EXPECT_EQ(ag::Utf8ToCp1251("фото"), "\xF4\xEE\xF2\xEE");
    EXPECT_EQ(ag::Cp1251ToUtf8(""), "");
    EXPECT_EQ(ag::Utf8ToCp1251(""), "");
}

TEST(Cp1251, DecodesEveryByte) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"\x88", "€"},
        {"\x80\x81", "ЂЃ"},
        {"\xA0\xB9", "\u00a0№"},
        {"\xC0\xDF\xE0\xFF", "АЯая"},
        // The one byte with no character reads as the C1 control of its number, between others.
        {"a\x98z", "a\u0098z"},
        {"\x98\x98", "\u0098\u0098"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ag::Cp1251ToUtf8(c.bytes), c.text) << c.bytes;
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    // `all` starts at byte 1, so 0x98 sits at index 0x97. It decodes to U+0098, which has no byte
    // to go back to and returns as "?".
    const std::string decoded = ag::Cp1251ToUtf8(all);
    EXPECT_EQ(ag::Utf8ToCp1251(decoded), std::string(all).replace(0x97, 1, "?"))
        << "every byte but 0x98 comes back as it was";
}

TEST(Cp1251, EncodesWhatTheCodePageLacksAsOneQuestionMarkEach) {
    struct Case {
        std::string text;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"€5", "\x88"
               "5"},
        {"日本 x", "?? x"},
        {"a😀b", "a?b"},
        {"a\xFF"
         "b",
         "a?b"},
        {"Ж\xD0", "\xC6?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ag::Utf8ToCp1251(c.text), c.bytes) << c.text;
}

} // namespace
