// The bound that keeps an enormous page off the disk and out of memory: a body may fill it
// exactly; the write that would pass it passes nothing on and fails; emptying the sink (the
// fetch's retry at a redirect target) starts the count anew.

#include "common/core/BoundedSink.h"
#include "tests/support/StringSink.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(BoundedSink, TakesABodyUpToTheBoundAndRefusesTheWriteThatPassesIt) {
    agtest::StringSink inner;
    ag::BoundedSink bounded(inner, 10, "too large: page");
    bounded.Write("12345", 5);
    bounded.Write("67890", 5);
    EXPECT_EQ(inner.text, "1234567890");
    try {
        bounded.Write("x", 1);
        FAIL() << "a write past the bound went through";
    } catch (const ag::ETooLargeError& error) {
        EXPECT_STREQ(error.what(), "too large: page");
    }
    EXPECT_EQ(inner.text, "1234567890") << "a refused write passed bytes on";
    EXPECT_EQ(bounded.Written(), 10u);
}

TEST(BoundedSink, ClearEmptiesTheOtherSinkAndStartsTheCountAnew) {
    agtest::StringSink inner;
    ag::BoundedSink bounded(inner, 4, "too large");
    bounded.Write("abc", 3);
    bounded.Clear();
    EXPECT_EQ(inner.text, "");
    bounded.Write("wxyz", 4);
    EXPECT_EQ(inner.text, "wxyz");
    EXPECT_THROW(bounded.Write("!", 1), ag::ETooLargeError);
}

} // namespace
