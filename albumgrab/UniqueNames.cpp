/*
 * Hands one pattern-based finder to the shared renumbering code, so the free function and the
 * class read a taken name's final number alike.
 */
#include "albumgrab/UniqueNames.h"

#include "albumgrab/AlbumPatterns.h"
#include "albumgrab/PatternMatcher.h"
#include "common/core/FileNameRules.h"

namespace albumgrab {

std::string TrailingNumberByPattern(const std::string& name) {
    int count = 0;
    const auto matches = MatchAll(kTrailingNumberPattern, name, &count);
    // The first match is read only when there is one.
    if (!matches || count == 0 || matches->Count() == 0)
        return {};
    return (*matches)[0];
}

Renumbering RenumberingOf(const std::string& name) {
    return ag::RenumberingOf(name, &TrailingNumberByPattern);
}

UniqueNames::UniqueNames() : ag::UniqueFileNames(&TrailingNumberByPattern) {}

std::string UniqueNames::AddTitle(std::string_view title) {
    return AddName(ag::TitleToFileName(title));
}

} // namespace albumgrab
