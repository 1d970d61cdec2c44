#pragma once

#include "common/core/StringList.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace albumgrab {

/// Prepares the program-wide matcher state once: sets the character-type locale to the Russian
/// one of the site's code page, Windows-1251 (when the system has none, the locale in force
/// stays), builds the character tables from it, gives the locale in force back and allocates
/// the match data. Later calls do nothing. Not thread-safe; the main window's constructor and
/// the command line call it before any job.
void PrepareMatcher();

/// Every match of `pattern` in `subject`, left to right: the texts of all groups of all
/// matches in one flat list (group 0, 1, ... up to the highest group that took part; a lower
/// group that took no part gives an empty text), and the number of matches in `*count` when
/// `count` is given. Each search after the first sees the rest of the subject (from the end
/// of the previous match) as a subject of its own. A zero byte ends pattern and subject.
/// Gives no list (nullptr) and a count of 0 when the pattern does not compile or
/// PrepareMatcher has not run. An empty match ends the scan (it is not taken). A call tries
/// at most kMatchStepBudget pattern steps over all its searches, and stops once the stop check
/// (SetMatchStopCheck) says so; a search that would go beyond the budget, or that a stop
/// interrupts, fails, which ends the scan with the matches already taken.
/// The caller owns the list.
std::unique_ptr<ag::StringList> MatchAll(std::string_view pattern, std::string_view subject,
                                         int* count = nullptr);

/// MatchAll that stops after the first `most` matches: the same list and count as MatchAll
/// gives, cut after match `most`. A scan that needs only the first few matches of a large page
/// then neither holds nor searches for the rest.
std::unique_ptr<ag::StringList> MatchFirst(std::string_view pattern, std::string_view subject,
                                           std::size_t most, int* count = nullptr);

/// Pattern steps (pattern items tried, counted by PCRE2's automatic callouts) that one MatchAll
/// call may take, over all its searches.
///
/// The numbers behind it (bench/MatchStepsBench measures them): on the largest pages that a
/// real album gives, 100 photos, one scan takes at most about 45,000 steps (the titles, on a
/// 115 KB page with long lines and long titles; 13,000 on the sample site's page of 100
/// photos), and even the trailing-number pattern, meant for file names, takes 570,000 when run
/// over that whole page. 64 million is over 100 times the largest of these. At 5 to 10 ns a
/// step (compiled patterns), crafted pages of the page limit's size spend it in 0.3 to 0.6 s of
/// processor time here, where a budget of 100 steps per byte let one such page cost minutes.
inline constexpr std::uint64_t kMatchStepBudget = 64'000'000;

/// Sets the program-wide stop check of MatchAll, or none (an empty function). A running call asks
/// it between searches and every few thousand steps, so a call ends within a few milliseconds of
/// the check turning true. `check` runs on the scanning thread; it must be cheap.
void SetMatchStopCheck(std::function<bool()> check);

/// Steps that the last MatchAll call took (0 when it gave no list); for measurements.
std::uint64_t LastMatchSteps();

} // namespace albumgrab
