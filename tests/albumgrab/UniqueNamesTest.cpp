/*
 * Checks how photo titles become file names that differ from each other even when letter case is
 * ignored. NamesOf sends titles through albumgrab's UniqueNames and LegacyNamesOf through
 * ag::UniqueFileNames, and one table of cases must hold for both. The remaining tests compare the
 * two ways of finding a trailing number, the cutting of long titles, and the search for a free
 * name against a plain linear search. Pattern matching gives no results until PrepareMatcher has
 * run, so each test or suite calls it first.
 */
#include "albumgrab/UniqueNames.h"
#include "albumgrab/PatternMatcher.h"
#include "common/core/Cp1251.h"
#include "common/core/FileNameRules.h"
#include "common/core/Renumbering.h"
#include "common/core/StringList.h"
#include "common/core/UniqueFileNames.h"
#include "tests/support/CaseName.h"
#include "tests/support/LinearNames.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct NamesCase {
    const char* name;
    /// Titles as UTF-8; the site serves them in Windows-1251.
    std::vector<std::string> titles;
    // One expected name for each title, in the same order; a name depends on all the titles before
    // it.
    std::vector<std::string> names;
};

using agtest::PrintTo;

// Starts from an empty list on each call, so names taken in one case do not affect another. Titles
// go in as Windows-1251 and the names come back as UTF-8.
std::vector<std::string> NamesOf(const std::vector<std::string>& titles) {
    albumgrab::UniqueNames names;
    std::vector<std::string> result;
    for (const std::string& title : titles)
        result.push_back(names.AddTitle(ag::Utf8ToCp1251(title)));
    EXPECT_EQ(names.Names().Items(), result) << "every name is appended in title order";
    return result;
}

class UniqueNamesTable : public ::testing::TestWithParam<NamesCase> {
protected:
    static void SetUpTestSuite() { albumgrab::PrepareMatcher(); }
};

/// The names that the legacy program gives: its list finds the final number by a plain scan.
std::vector<std::string> LegacyNamesOf(const std::vector<std::string>& titles) {
    // The trailing-number finder is passed in as a function; here it is the plain scan, which
    // needs no prepared matcher.
    ag::UniqueFileNames names(&ag::TrailingNumberOf);
    std::vector<std::string> result;
    for (const std::string& title : titles)
        result.push_back(names.AddName(ag::TitleToFileName(ag::Utf8ToCp1251(title))));
    return result;
}

TEST_P(UniqueNamesTable, GivesTheseNamesInBothPrograms) {
    EXPECT_EQ(NamesOf(GetParam().titles), GetParam().names) << "albumgrab";
    EXPECT_EQ(LegacyNamesOf(GetParam().titles), GetParam().names) << "albumgrab-legacy";
}

TEST(TrailingNumber, PlainScanFindsWhatThePatternFinds) {
    albumgrab::PrepareMatcher();
    std::vector<std::string> names = {"",     "Sea",   "Sea1",  "Sea 5",        "2006", "IMG_0001",
                                      "x-5",  "a+5",   "Фото7", "1a2",          "a1b",  "0",
                                      "12 3", "a__99", "$10",   "a 99999999999"};
    // Every string of up to four bytes over digits, letters, a space, a sign and a Cyrillic
    // letter's bytes.
    const std::string alphabet = "09a -\xD0\x96";
    // Holds all strings of the previous length. Each round appends each of the 7 alphabet bytes to
    // them, giving 7 + 49 + 343 + 2401 = 2800 strings. The two Cyrillic bytes are appended
    // separately, so broken UTF-8 is covered too.
    std::vector<std::string> level = {""};
    for (int length = 1; length <= 4; ++length) {
        std::vector<std::string> next;
        for (const std::string& prefix : level)
            for (const char c : alphabet)
                next.push_back(prefix + c);
        // Copies the strings before the move below empties next.
        names.insert(names.end(), next.begin(), next.end());
        level = std::move(next);
    }
    for (const std::string& name : names)
        EXPECT_EQ(ag::TrailingNumberOf(name), albumgrab::TrailingNumberByPattern(name))
            << "name: \"" << name << "\"";
    // Fixed answers, since two finders could agree and both be wrong. The space before the digits
    // belongs to the number.
    EXPECT_EQ(ag::TrailingNumberOf("Sea 5"), " 5");
    EXPECT_EQ(ag::TrailingNumberOf("2006"), "2006");
    EXPECT_EQ(ag::TrailingNumberOf("Sea"), "");
}

// A taken name has its trailing number raised until it is free. "Sea 5" loses " 5" and becomes
// "Sea6"; "x-5" reads as -5 and gives "x-4"; "IMG_0001" keeps its zeros as "IMG_0002", while
// "x_99" grows to "x_100". A number too large to count with is treated as text and gets a 1
// appended, but 2147483647 still goes on to 2147483648. Candidates are compared without regard to
// case: after "Sea", "Sea1", "Sea2" and "sea3", another "Sea" becomes "Sea4".
INSTANTIATE_TEST_SUITE_P(
    Titles, UniqueNamesTable,
    ::testing::Values(
        NamesCase{"RepeatedTitle", {"Sea", "Sea", "Sea"}, {"Sea", "Sea1", "Sea2"}},
        NamesCase{"SpaceGoesWithTheNumber", {"Sea 5", "Sea 5"}, {"Sea 5", "Sea6"}},
        NamesCase{"TitleThatIsANumber", {"2006", "2006", "2006"}, {"2006", "2007", "2008"}},
        NamesCase{"OtherLetterCaseIsTaken", {"sea", "Sea", "SEA"}, {"sea", "Sea1", "SEA2"}},
        NamesCase{
            "CyrillicLetterCaseIsTaken", {"Море", "МОРЕ", "море"}, {"Море", "МОРЕ1", "море2"}},
        NamesCase{"ZeroPaddedNumberAfterALetter",
                  {"IMG_0001", "IMG_0001", "IMG_0001"},
                  {"IMG_0001", "IMG_0002", "IMG_0003"}},
        NamesCase{"DigitsAfterALetter", {"Sea12", "Sea12"}, {"Sea12", "Sea13"}},
        NamesCase{"PaddedCounterOutgrowsItsWidth",
                  {"x_09", "x_09", "x_99", "x_99"},
                  {"x_09", "x_10", "x_99", "x_100"}},
        NamesCase{
            "DigitsAfterACyrillicLetter", {"Фото7", "Фото7", "Фото7"}, {"Фото7", "Фото8", "Фото9"}},
        NamesCase{"HexLookingCharactersBeforeTheDigits",
                  {"x5", "x5", "$10", "$10", "X9", "X9"},
                  {"x5", "x6", "$10", "$11", "X9", "X10"}},
        NamesCase{"SignBeforeTheDigits", {"x-5", "x-5", "a+5", "a+5"}, {"x-5", "x-4", "a+5", "a6"}},
        NamesCase{"NegativeCounterWalksUpThroughZero", {"x-1", "x-1", "x-1"}, {"x-1", "x0", "x1"}},
        NamesCase{"NumberBeyondTheRange",
                  {"IMG_99999999999", "IMG_99999999999", "a 99999999999", "a 99999999999"},
                  {"IMG_99999999999", "IMG_999999999991", "a 99999999999", "a 999999999991"}},
        NamesCase{"TopOfTheRange", {"2147483647", "2147483647"}, {"2147483647", "2147483648"}},
        NamesCase{"CandidateTakenByAnotherTitle",
                  {"Sea", "Sea1", "Sea", "sea2", "Sea"},
                  {"Sea", "Sea1", "Sea2", "sea3", "Sea4"}},
        NamesCase{"CandidateTakenAfterTheWalk",
                  {"Sea", "Sea", "Sea2", "Sea"},
                  {"Sea", "Sea1", "Sea2", "Sea3"}},
        NamesCase{"EmptyTitles", {"", "", ""}, {"untitled", "untitled1", "untitled2"}},
        NamesCase{"PathCharactersAndDotSegments",
                  {"a/b", "a\\b", "..", "../../evil"},
                  {"a_b", "a_b1", "__", "___.._evil"}}),
    agtest::CaseName<UniqueNamesTable::ParamType>);

// Each letter takes two bytes in UTF-8, so the title is 600 bytes long and the limit may fall
// inside a letter.
TEST(UniqueNames, LongCyrillicTitleIsCutWholeAndStillNumbered) {
    albumgrab::PrepareMatcher();
    std::string title;
    for (int i = 0; i < 300; ++i)
        title += "я";
    const std::vector<std::string> names = NamesOf({title, title});
    ASSERT_EQ(names.size(), 2u);
    EXPECT_LE(names[0].size(), ag::kMaxBareNameBytes);
    EXPECT_EQ(names[0].size() % 2, 0u) << "a two-byte letter was cut in half";
    // The number is added to the name after cutting, so the cut must leave room for it; otherwise
    // both titles would end up with the same name.
    EXPECT_EQ(names[1], names[0] + "1");
    // Even the numbered name must fit the file name limit together with the extension and the
    // spare bytes.
    EXPECT_LE(names[1].size() + ag::kPhotoExtension.size() + ag::kSpareNameBytes,
              ag::kMaxFileNameBytes);
}

// The linear search serves as the reference: whatever the walk remembers between calls may change
// its speed but not a single name.
TEST(UniqueNames, MemoisedWalkGivesTheNamesOfTheLinearSearch) {
    albumgrab::PrepareMatcher();
    // Titles that keep taking each other's candidates, in a fixed pseudo-random order.
    const std::vector<std::string> pool = {
        "Sea",       "sea",  "SEA1",  "Sea 1",    "Sea2",     "",         "untitled",
        "untitled2", "2006", "2007",  "IMG_0001", "IMG_0002", "IMG_0010", "x-1",
        "x0",        "Море", "МОРЕ1", "мОре2",    "Sea12",    "Sea13",    "a_9",
        "a_10",      "1",    "0",     "b_1",      "b_01",     "b_001",    "B_2"};
    std::vector<std::string> titles;
    std::uint32_t state = 12345;
    for (int i = 0; i < 3000; ++i) {
        // A linear congruential generator with a fixed seed, so each run sees the same titles.
        // Unsigned arithmetic wraps by definition, and the index comes from the upper bits because
        // the low bits of such a generator repeat quickly.
        state = state * 1103515245u + 12345u;
        titles.push_back(pool[(state >> 16) % pool.size()]);
    }
    // LinearNames takes names that are already cleaned, whereas NamesOf starts from the titles
    // themselves.
    std::vector<std::string> bareNames;
    for (const std::string& title : titles)
        bareNames.push_back(ag::BareFileName(title));
    // With 3000 titles drawn from a pool of 28, each recurs about a hundred times, which forces
    // long walks over taken numbers.
    EXPECT_EQ(NamesOf(titles), agtest::LinearNames(bareNames, &albumgrab::RenumberingOf));
}

} // namespace
