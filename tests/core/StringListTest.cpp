/*
 * Pins down a string list that keeps insertion order and duplicates, yet is searched without
 * regard to case, Cyrillic included. Look-ups must follow later additions and a clear. The static
 * folding key is checked on its own, with valid UTF-8 and with stray bytes.
 */
#include "common/core/StringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(StringList, KeepsOrderAndDuplicates) {
    ag::StringList list;
    list.Add("b");
    list.Add("a");
    list.Add("b");
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0], "b");
    EXPECT_EQ(list[1], "a");
    EXPECT_EQ(list[2], "b");
}

TEST(StringList, IndexOfIgnoresCaseAndGivesTheFirstPosition) {
    ag::StringList list;
    list.Add("Sea");
    list.Add("Море");
    EXPECT_EQ(list.IndexOf("sea"), 0);
    EXPECT_EQ(list.IndexOf("SEA"), 0);
    EXPECT_EQ(list.IndexOf("МОРЕ"), 1);
    EXPECT_EQ(list.IndexOf("море"), 1);
    // Only a whole entry matches: the prefix of "Sea" is not found, nor is an empty string that
    // was not added.
    EXPECT_EQ(list.IndexOf("Se"), -1);
    EXPECT_EQ(list.IndexOf(""), -1);
    // Entries added after the first look-up are found too, and the first one still wins.
    list.Add("SEA");
    list.Add("Ёж");
    EXPECT_EQ(list.IndexOf("sea"), 0);
    EXPECT_EQ(list.IndexOf("ёЖ"), 3);
    list.Clear();
    EXPECT_EQ(list.IndexOf("sea"), -1);
}

TEST(StringList, CaselessKeyFoldsUnicodeAndKeepsOtherBytes) {
    struct Case {
        std::string a;
        std::string b;
        bool same;
    };
    // "Straße" equals "STRASSE" because full case folding turns one letter into two, while Ё and Е
    // stay different letters. The literals around \xFF are split because a following b or B would
    // be read as another hex digit. In the last row a lone lead byte must not equal the complete
    // letter it could begin.
    const std::vector<Case> cases = {
        {"Ёлка", "ёЛКА", true},
        {"Straße", "STRASSE", true},
        {"Ωμέγα", "ΩΜΈΓΑ", true},
        {"Ёлка", "Елка", false},
        // Bytes that are no UTF-8 (here "фото" and "море" in Windows-1251) stay apart.
        {"\xF4\xEE\xF2\xEE", "\xEC\xEE\xF0\xE5", false},
        {"\xF4\xEE\xF2\xEE", "\xF4\xEE\xF2\xEE", true},
        {"A\xFF"
         "b",
         "a\xFF"
         "B",
         true},
        {"\xD0", "\xD0\x90", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ag::StringList::CaselessKey(c.a) == ag::StringList::CaselessKey(c.b), c.same)
            << c.a << " / " << c.b;
}

} // namespace
