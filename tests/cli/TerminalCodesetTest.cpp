#include "common/cli/TerminalCodeset.h"

#include "common/cli/CodesetOutput.h"
#include "tests/cli/StringOutput.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ag::cli::CodesetOutput;
using ag::cli::TerminalCodeset;

struct CodesetCase {
    const char* name;
    const char* codeset;
    std::string text;
    std::string written;
};

using agtest::PrintTo;

class TerminalCodesets : public testing::TestWithParam<CodesetCase> {};

TEST_P(TerminalCodesets, WriteWhatTheCodesetHasTransliterateTheRest) {
    const CodesetCase& c = GetParam();
    EXPECT_EQ(TerminalCodeset(c.codeset).FromUtf8(c.text), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalCodesets,
    testing::Values(CodesetCase{"Koi8r", "KOI8-R", "Готово. Ёлка",
                                "\xE7\xCF\xD4\xCF\xD7\xCF. \xB3\xCC\xCB\xC1"},
                    CodesetCase{"Koi8rTransliterates", "KOI8-R", "«—…»", "<<--...>>"},
                    CodesetCase{"Koi8rLacksIt", "KOI8-R", "a下b", "a?b"},
                    CodesetCase{"Cp1251HasTheQuotesAndDashes", "CP1251", "«Ёлка» — …",
                                "\xAB\xA8\xEB\xEA\xE0\xBB \x97 \x85"},
                    // Bytes that are no UTF-8 are the user's own, in the codeset already: a folder
                    // typed in KOI8-R ("Фото").
                    CodesetCase{"BytesThatAreNoUtf8Stay", "KOI8-R", "в \xE6\xCF\xD4\xCF",
                                "\xD7 \xE6\xCF\xD4\xCF"},
                    CodesetCase{"CutCharacterAtTheEndStays", "KOI8-R", "да\xD0", "\xC4\xC1\xD0"},
                    CodesetCase{"Utf8AsItStands", "UTF-8", "«Готово» \xFF", "«Готово» \xFF"},
                    CodesetCase{"TheCLocaleKeepsUtf8", "ANSI_X3.4-1968", "Готово", "Готово"},
                    CodesetCase{"AnUnknownCodesetKeepsUtf8", "NO-SUCH-SET", "Готово", "Готово"}),
    agtest::CaseName<CodesetCase>);

// What is written in pieces arrives converted at each flush; past the gathering limit without
// a flush, a character cut by it is held for the next hand-over.
TEST(CodesetOutput, ConvertsAtEveryFlushAndKeepsCharactersWhole) {
    const TerminalCodeset koi8r("KOI8-R");
    agtest::StringOutput target;
    {
        CodesetOutput out(target, koi8r);
        out.Write("Го");
        out.Write("в");
        out.Write("o");
        EXPECT_EQ(target.str(), "") << "nothing before a flush";
        out.Flush();
        EXPECT_EQ(target.str(), "\xE7\xCF\xD7o");
        EXPECT_EQ(target.Flushes(), 1);
        // 16383 bytes, then a letter written byte by byte, its first byte the 16384th.
        out.Write(std::string(16383, 'x'));
        out.Write("\xD0");
        EXPECT_EQ(target.str().size(), 4 + 16383u) << "the cut letter is held back";
        out.Write("\xB6");
        out.Write("\n");
        out.Flush();
    }
    // Compared whole, not printed: 16 KiB of text.
    EXPECT_TRUE(target.str() == "\xE7\xCF\xD7o" + std::string(16383, 'x') + "\xD6\n")
        << target.str().substr(16380);
}

} // namespace
