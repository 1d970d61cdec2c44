#pragma once

#include "common/core/Renumbering.h"
#include "common/core/UniqueFileNames.h"

#include <string>
#include <string_view>

namespace albumgrab {

using ag::Renumbering;

/// The number that ends a name (UTF-8), as kTrailingNumberPattern finds it through MatchAll:
/// the whole text of its first match, empty when there is none (see ag::TrailingNumberFinder).
/// PrepareMatcher must have run.
std::string TrailingNumberByPattern(const std::string& name);

/// The renumbering of a taken name (UTF-8), read from the number that kTrailingNumberPattern
/// finds at its end (ag::RenumberingOf gives the rules). PrepareMatcher must have run.
Renumbering RenumberingOf(const std::string& name);

/// The unique file names of one job's photos (ag::UniqueFileNames), the final number of a
/// taken name found by the pattern matcher. Needs PrepareMatcher to have run.
class UniqueNames : public ag::UniqueFileNames {
public:
    UniqueNames();

    /// Makes `title` (Windows-1251 bytes) a file name, numbers it when taken, appends it and
    /// returns it. Never fails.
    std::string AddTitle(std::string_view title);
};

} // namespace albumgrab
