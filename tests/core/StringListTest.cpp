#include "common/core/StringList.h"

#include <gtest/gtest.h>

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

} // namespace
