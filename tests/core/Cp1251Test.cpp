#include "common/core/Cp1251.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp1251, DecodesAndEncodesCyrillic) {
    EXPECT_EQ(ag::Cp1251ToUtf8("\xF4\xEE\xF2\xEE"), "фото");
    EXPECT_EQ(ag::Cp1251ToUtf8("\xC5\xB8 abc"), "Её abc");
    EXPECT_EQ(ag::Utf8ToCp1251("фото"), "\xF4\xEE\xF2\xEE");
    EXPECT_EQ(ag::Cp1251ToUtf8(""), "");
}

} // namespace
