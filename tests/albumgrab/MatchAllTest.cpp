#include "albumgrab/AlbumPatterns.h"

#include "albumgrab/PatternMatcher.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdlib.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using albumgrab::MatchAll;
using albumgrab::PrepareMatcher;

struct MatchCase {
    std::string name;
    std::string pattern;
    std::string subject;
    /// nullopt: no list expected.
    std::optional<std::vector<std::string>> list;
    int count;
};

using agtest::PrintTo;

std::string Repeat(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

/// "(b)|" and then `fillers` groups that match the empty text, then "(c)": in "bc" the first
/// match sets group 1 alone, the second sets every group up to the last one, fillers + 2.
std::string WideAlternative(int fillers) {
    return "(b)|" + Repeat("(x?)", fillers) + "(c)";
}

/// The entries of "bc" under WideAlternative(fillers) when both matches fit.
std::vector<std::string> WideAlternativeEntries(int fillers) {
    std::vector<std::string> entries{"b", "b", "c", ""};
    entries.insert(entries.end(), static_cast<std::size_t>(fillers), "");
    entries.push_back("c");
    return entries;
}

class MatchAllTest : public ::testing::TestWithParam<MatchCase> {
protected:
    static void SetUpTestSuite() { PrepareMatcher(); }
};

TEST_P(MatchAllTest, ListAndCount) {
    const MatchCase& c = GetParam();
    int count = -1;
    const auto list = MatchAll(c.pattern, c.subject, &count);
    EXPECT_EQ(count, c.count);
    if (!c.list) {
        EXPECT_EQ(list, nullptr);
    } else {
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->Items(), *c.list);
    }

    // Without a place for the count the call gives the same list.
    const auto again = MatchAll(c.pattern, c.subject);
    ASSERT_EQ(again == nullptr, list == nullptr);
    if (again) {
        EXPECT_EQ(again->Items(), list->Items());
    }

    // Stopping after the first k matches gives the first k matches of the whole call: each cut
    // list is a prefix of the next, and the last one is the whole list.
    std::vector<std::string> shorter;
    for (int most = 0; most <= c.count + 1; ++most) {
        int cutCount = -1;
        const auto cut = albumgrab::MatchFirst(c.pattern, c.subject, most, &cutCount);
        ASSERT_EQ(cut == nullptr, list == nullptr) << "most " << most;
        if (!cut)
            break;
        EXPECT_EQ(cutCount, std::min(most, c.count)) << "most " << most;
        ASSERT_GE(cut->Items().size(), shorter.size());
        EXPECT_TRUE(std::equal(shorter.begin(), shorter.end(), cut->Items().begin()))
            << "most " << most;
        if (most >= c.count) {
            EXPECT_EQ(cut->Items(), list->Items()) << "most " << most;
        }
        shorter = cut->Items();
    }
}

using List = std::vector<std::string>;

INSTANTIATE_TEST_SUITE_P(
    Cases, MatchAllTest,
    ::testing::Values(
        MatchCase{"GroupPerMatch", "([0-9]+)", "a12b345", List{"12", "12", "345", "345"}, 2},
        MatchCase{"GroupBelowHighestUnset", "(x)?([0-9]+)", "x1 22",
                  List{"x1", "x", "1", "22", "", "22"}, 2},
        MatchCase{"GroupsAboveHighestLeftOut", "(a)|b", "ab", List{"a", "a", "b"}, 2},
        MatchCase{"AnchorMatchesAfterEachMatch", "^[0-9]", "12", List{"1", "2"}, 2},
        MatchCase{"AnchorMatchesNowhereElse", "^a", "aaba", List{"a", "a"}, 2},
        MatchCase{"LookbehindSeesOnlyTheRest", "(?<=b)a|b", "ba", List{"b"}, 1},
        MatchCase{"EmptySubject", "([0-9]+)", "", List{}, 0},
        MatchCase{"NoMatch", "([0-9]+)", "no digits here", List{}, 0},
        MatchCase{"MatchEndsAtLastByte", "[0-9]+", "ab12", List{"12"}, 1},
        MatchCase{"ZeroByteEndsSubject", "[0-9]",
                  std::string("1\0"
                              "2",
                              3),
                  List{"1"}, 1},
        MatchCase{"ZeroByteEndsPattern", std::string("a\0b", 3), "ab", List{"a"}, 1},
        MatchCase{"UnbalancedParenthesis", "(a", "a", std::nullopt, 0},
        MatchCase{"Cp1251Bytes", "([0-9]+) \xF4\xEE\xF2\xEE",
                  "\xC2 \xE0\xEB\xFC\xE1\xEE\xEC\xE5 37 \xF4\xEE\xF2\xEE",
                  List{"37 \xF4\xEE\xF2\xEE", "37"}, 1},
        MatchCase{"EmptyMatchEndsScan", "x*", "abc", List{}, 0},
        MatchCase{"EmptyMatchKeepsEarlierMatches", "a|", "aab", List{"a", "a"}, 2},
        MatchCase{"GroupsUpTo199Fit", WideAlternative(197), "bc", WideAlternativeEntries(197), 2},
        MatchCase{"Group200EndsScanKeepingEarlierMatches", WideAlternative(198), "bc",
                  List{"b", "b"}, 1},
        // A line that every one of its thousands of starting points retries to its end costs
        // far more steps than the subject's budget: the search fails and the scan ends there.
        MatchCase{"StepBudgetEndsScanKeepingEarlierMatches", "<x>.*<b>(.*)</b>",
                  "<x><b>1</b>\n" + Repeat("<x>", 20000) + "<b>y\n<x><b>2</b>",
                  List{"<x><b>1</b>", "1"}, 1}),
    agtest::CaseName<MatchCase>);

// --- The step budget and the stop check --------------------------------------------------

/// A line on which every one of `openings` starting points retries the whole line for a
/// "</b>" that is not there, then a line that matches: one search costs steps in proportion
/// to the square of `openings`, and finds `title`.
std::string CostlyThenTitle(int openings, const std::string& title) {
    return Repeat("<x>", openings) + "<b>y\n<x><b>" + title + "</b>\n";
}

TEST(MatchBudget, HoldsForTheWholeCallNotForEachSearch) {
    PrepareMatcher();
    // Each search costs a few million steps, well inside the budget alone; forty of them are
    // far beyond it.
    std::string subject;
    for (int i = 0; i < 40; ++i)
        subject += CostlyThenTitle(1000, std::to_string(i));
    int count = 0;
    const auto list = MatchAll("<x>.*<b>(.*)</b>", subject, &count);
    ASSERT_NE(list, nullptr);
    EXPECT_GT(count, 0);
    EXPECT_LT(count, 40);
    EXPECT_EQ(albumgrab::LastMatchSteps(), albumgrab::kMatchStepBudget);
    ASSERT_EQ(list->Count(), 2 * count);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ((*list)[2 * i + 1], std::to_string(i));
}

TEST(MatchBudget, CountsTheFirstLongScanOfAPatternAsItsLaterScans) {
    PrepareMatcher();
    // A pattern text of its own, which no earlier call has run. Its first search costs a few
    // million steps: more than a scan runs interpreted for before it turns to machine code.
    const std::string pattern = "<x>.*<b>(.*)</b>(?#first long scan)";
    const std::string subject = CostlyThenTitle(1000, "1") + CostlyThenTitle(10, "2");
    std::vector<std::pair<std::optional<List>, std::uint64_t>> scans;
    for (int i = 0; i < 2; ++i) {
        int count = 0;
        const auto list = MatchAll(pattern, subject, &count);
        EXPECT_EQ(count, 2);
        scans.emplace_back(list ? std::optional(list->Items()) : std::nullopt,
                           albumgrab::LastMatchSteps());
    }
    EXPECT_EQ(scans[0].first, (List{"<x><b>1</b>", "1", "<x><b>2</b>", "2"}));
    EXPECT_EQ(scans[0], scans[1]);
    EXPECT_GT(scans[0].second, 1'000'000u);
}

TEST(MatchBudget, LeavesAWideMarginOnAFullAlbumPage) {
    PrepareMatcher();
    // An album page of 100 photos, the most the site puts on a page, with long titles.
    std::string page = "<div class=\"photoname\">\n\t100 \xF4\xEE\xF2\xEE</div>\n";
    for (int k = 0; k < 100; ++k) {
        page += "<tr><td class=\"picture\"><a href=\"/users/ivan/7/" + std::to_string(k) +
                "/\"><img src=\"/t/" + std::to_string(k) + ".jpg\" width=\"120\"></a></td>\n";
        page += "<td class=\"middle2\">\n  <div class=\"photoname\">\n  <span>" +
                std::to_string(k) + ".</span> <b>" + Repeat("\xD4\xEE\xF2\xEE ", 30) +
                std::to_string(k) + "</b> <i>(12)</i>\n  </div>\n</td></tr>\n";
    }
    for (const auto& [pattern, matches] :
         std::vector<std::pair<std::string_view, int>>{{albumgrab::kPictureLinkPattern, 100},
                                                       {albumgrab::kPhotoTitlePattern, 100},
                                                       {albumgrab::kPhotoCountPattern, 1}}) {
        int count = 0;
        (void)MatchAll(pattern, page, &count);
        EXPECT_EQ(count, matches) << pattern;
        EXPECT_LE(20 * albumgrab::LastMatchSteps(), albumgrab::kMatchStepBudget) << pattern;
    }
}

/// The stop check of the next call: true from its `stopFrom`-th call on (0: never).
int g_stopFrom = 0;
int g_stopCalls = 0;
bool StopFromNthCall() {
    ++g_stopCalls;
    return g_stopFrom > 0 && g_stopCalls >= g_stopFrom;
}

struct StopCase {
    std::string name;
    std::string pattern;
    std::string subject;
    int stopFrom;
    List list;
};

class MatchStop : public ::testing::TestWithParam<StopCase> {
protected:
    static void SetUpTestSuite() { PrepareMatcher(); }
    void TearDown() override { albumgrab::SetMatchStopCheck(nullptr); }
};

TEST_P(MatchStop, EndsTheScanKeepingEarlierMatches) {
    const StopCase& c = GetParam();
    g_stopFrom = c.stopFrom;
    g_stopCalls = 0;
    albumgrab::SetMatchStopCheck(&StopFromNthCall);
    int count = -1;
    const auto list = MatchAll(c.pattern, c.subject, &count);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Items(), c.list);
    EXPECT_EQ(count, static_cast<int>(c.list.size()) / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MatchStop,
    ::testing::Values(StopCase{"NeverAskedTakesEverything", "a([0-9])", "a1 a2 a3", 0,
                               List{"a1", "1", "a2", "2", "a3", "3"}},
                      StopCase{"AskedBeforeTheCallTakesNothing", "a([0-9])", "a1 a2 a3", 1, List{}},
                      // Asked before each search: the second search is not made.
                      StopCase{"AskedBetweenSearches", "a([0-9])", "a1 a2 a3", 2, List{"a1", "1"}},
                      // The second search runs for thousands of steps and is asked again on its
                      // way: it ends there instead of reaching the title after the costly line.
                      StopCase{"AskedInsideALongSearch", "<x>.*<b>(.*)</b>",
                               "<x><b>1</b>\n" + CostlyThenTitle(200, "2"), 3,
                               List{"<x><b>1</b>", "1"}}),
    agtest::CaseName<StopCase>);

// The matcher state is made once per process, so the cases that need a process without it
// (or with a locale of their own) run in a child process started afresh.
class MatcherStateTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(MatcherStateTest, NoListBeforePrepare) {
    EXPECT_EXIT(
        {
            int count = 7;
            const auto list = MatchAll("(a)", "a", &count);
            std::exit(list == nullptr && count == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

/// Builds the Russian Windows-1251 locale into a private folder; empty when the system lacks
/// localedef or its sources.
std::string BuildRussianLocale() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "agtest-locale-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return {};
    const std::string folder = pattern;
    const std::string command =
        "localedef -i ru_RU -f CP1251 '" + folder + "/ru_RU.CP1251' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 ||
        !std::filesystem::exists(folder + "/ru_RU.CP1251/LC_CTYPE")) {
        std::filesystem::remove_all(folder);
        return {};
    }
    return folder;
}

TEST_F(MatcherStateTest, TablesKeepRussianClassificationAfterLocaleIsRestored) {
    // The child re-runs this body from its start: it takes the folder the parent made.
    const char* inherited = std::getenv("AGTEST_RU_LOCPATH");
    const std::string folder = inherited ? std::string(inherited) : BuildRussianLocale();
    if (folder.empty())
        GTEST_SKIP() << "cannot build the ru_RU.CP1251 locale here";
    ::setenv("AGTEST_RU_LOCPATH", folder.c_str(), 1);
    ::setenv("LOCPATH", folder.c_str(), 1);

    EXPECT_EXIT(
        {
            const char* before = std::setlocale(LC_CTYPE, "C.UTF-8");
            const std::string expected = before ? before : "C";
            PrepareMatcher();
            const std::string after = std::setlocale(LC_CTYPE, nullptr);
            int caseless = 0;
            MatchAll("(?i)\xF4\xEE\xF2\xEE", "\xD4\xCE\xD2\xCE", &caseless);   // фото, ФОТО
            const auto words = MatchAll("\\w+", "\xE0\xEB\xFC\xE1\xEE\xEC 5"); // альбом 5
            const bool wordOk =
                words && words->Count() == 2 && (*words)[0] == "\xE0\xEB\xFC\xE1\xEE\xEC";
            std::fprintf(stderr, "locale before '%s' after '%s', caseless %d, word %d\n",
                         expected.c_str(), after.c_str(), caseless, wordOk ? 1 : 0);
            // _Exit: glibc keeps the LOCPATH list it parsed for the process's life, which a
            // leak checker at a normal exit would report.
            std::_Exit(after == expected && caseless == 1 && wordOk ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");

    ::unsetenv("AGTEST_RU_LOCPATH");
    ::unsetenv("LOCPATH");
    std::filesystem::remove_all(folder);
}

} // namespace
