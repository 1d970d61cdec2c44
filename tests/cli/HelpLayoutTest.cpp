#include "common/cli/HelpLayout.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct FitCase {
    const char* name;
    std::string text;
    std::string fitted; ///< within 20 columns
};

using agtest::PrintTo;

class FittedLinesTest : public testing::TestWithParam<FitCase> {};

TEST_P(FittedLinesTest, BreaksOnlyWhatIsTooWideAtItsLastBlank) {
    EXPECT_EQ(ag::cli::FittedLines(GetParam().text, 20), GetParam().fitted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FittedLinesTest,
    testing::Values(
        FitCase{"LinesThatFit", "twenty columns, yes.\n\n  short\n",
                "twenty columns, yes.\n\n  short\n"},
        // Twenty Cyrillic letters are forty bytes and twenty columns.
        FitCase{"CyrillicCountsByCharacter", "абвгдежзий клмнопрст\nа", "абвгдежзий клмнопрст\nа"},
        // The rest of a paragraph's line goes in front of the next line, and so on down.
        FitCase{"RestCarriedThroughTheParagraph",
                "one two three four five\nsix seven eight\n\nnine",
                "one two three four\nfive six seven eight\n\nnine"},
        FitCase{"CarriedTwice", "  aaa bbb ccc ddd eee\n  fff ggg hhh iii jjj\n  kkk",
                "  aaa bbb ccc ddd\n  eee fff ggg hhh\n  iii jjj kkk"},
        // "  NAME  text": the text goes on under itself.
        FitCase{"HangingIndent", "  HOME  one two three\n        four",
                "  HOME  one two\n        three four"},
        FitCase{"HangingIndentAndANewItem", "  1  one two three four\n  2  five",
                "  1  one two three\n     four\n  2  five"},
        FitCase{"LastLine", "one two three four five", "one two three four\nfive"},
        FitCase{"WordWiderThanALine", "a-word-of-many-letters b", "a-word-of-many-letters\nb"},
        FitCase{"NoBlankToBreakAt", "a-word-of-many-letters", "a-word-of-many-letters"},
        // A no-break space joins what it stands between.
        FitCase{"NoBreakSpace", "aaaa bbbb cccc 16\u00a0KiB", "aaaa bbbb cccc\n16\u00a0KiB"}),
    agtest::CaseName<FitCase>);

TEST(WrappedWords, KeepsEachWordWholeAndIndentsTheLinesAfterTheFirst) {
    const std::vector<std::string> words{"prog", "[-q]", "[--site-base URL]", "[-j N]", "FOLDER"};
    EXPECT_EQ(ag::cli::WrappedWords(words, 7, 12, 34), "prog [-q] [--site-base URL]\n"
                                                       "            [-j N] FOLDER");
    EXPECT_EQ(ag::cli::WrappedWords(words, 0, 0, 80), "prog [-q] [--site-base URL] [-j N] FOLDER");
    // Columns, not bytes: "ЧИСЛО" takes five.
    EXPECT_EQ(ag::cli::WrappedWords({"[-j ЧИСЛО]", "ПАПКА"}, 0, 2, 16), "[-j ЧИСЛО] ПАПКА");
}

} // namespace
