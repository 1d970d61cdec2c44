#pragma once

#include "StringList.h"

#include <memory>
#include <string_view>

namespace albumgrab {

/// Prepares the program-wide matcher state once: sets the character-type locale to a Russian
/// one (when the system has none, the locale in force stays), builds the character tables
/// from it and allocates the match data. Later calls do nothing. Not thread-safe; the main
/// window's constructor and the command line call it before any job.
void PrepareMatcher();

/// Every match of `pattern` in `subject`, left to right: the texts of all groups of all
/// matches in one flat list (group 0, 1, ... up to the highest group that took part; a lower
/// group that took no part gives an empty text), and the number of matches in `*count` when
/// `count` is given. Each search after the first sees the rest of the subject (from the end
/// of the previous match) as a subject of its own. A zero byte ends pattern and subject.
/// Gives no list (nullptr) and a count of 0 when the pattern does not compile or
/// PrepareMatcher has not run. An empty match ends the scan (it is not taken). A call may try
/// a bounded number of pattern steps (in proportion to the subject's length); a search that
/// would go beyond them fails, which ends the scan with the matches already taken.
/// The caller owns the list.
std::unique_ptr<ag::StringList> MatchAll(std::string_view pattern, std::string_view subject,
                                         int* count = nullptr);

} // namespace albumgrab
