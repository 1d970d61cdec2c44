#include "UniqueNames.h"

#include "AlbumPatterns.h"
#include "Convert.h"
#include "Cp1251.h"
#include "FileNameRules.h"
#include "PatternMatcher.h"

#include <vector>

namespace albumgrab {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::string Renumbering::NameWith(std::int64_t counter) const {
    const bool negative = counter < 0;
    // The magnitude as unsigned, so that the lowest 64-bit value cannot overflow.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(counter) : static_cast<std::uint64_t>(counter);
    std::string digits = std::to_string(magnitude);
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    return base + (negative ? "-" : "") + digits;
}

Renumbering RenumberingOf(const std::string& name) {
    Renumbering renumbering{name, 1, 0};
    int count = 0;
    const auto matches = MatchAll(kTrailingNumberPattern, name, &count);
    if (!matches || count == 0 || matches->Count() == 0)
        return renumbering;
    const std::string& match = (*matches)[0];
    std::int32_t value = 0;
    if (IsDigit(match.front()) || match.front() == ' ' || match.front() == '+' ||
        match.front() == '-') {
        // The character before the digits reads as part of the number: a space is skipped,
        // a sign is taken.
        if (ag::TryStrToInt(match, value)) {
            renumbering.base = name.substr(0, name.size() - match.size());
            renumbering.first = std::int64_t{value} + 1;
        }
        return renumbering;
    }
    // Any other byte before the digits stays with the base; so does the rest of a character
    // of several bytes that it may end.
    const std::string digits = match.substr(1);
    if (ag::TryStrToInt(digits, value)) {
        renumbering.base = name.substr(0, name.size() - digits.size());
        renumbering.first = std::int64_t{value} + 1;
        renumbering.width = digits.size();
    }
    return renumbering;
}

std::string TitleToFileName(std::string_view title) {
    return ag::BareFileName(ag::Cp1251ToUtf8(title));
}

std::string UniqueNames::AddTitle(std::string_view title) {
    return AddName(TitleToFileName(title));
}

std::string UniqueNames::AddName(const std::string& name) {
    if (names_.IndexOf(name) < 0) {
        names_.Add(name);
        return name;
    }
    auto known = renumberings_.find(name);
    if (known == renumberings_.end())
        known = renumberings_.emplace(name, RenumberingOf(name)).first;
    const Renumbering& renumbering = known->second;
    std::string unique = renumbering.NameWith(TakeFirstFreeCounter(renumbering));
    names_.Add(unique);
    return unique;
}

std::int64_t UniqueNames::TakeFirstFreeCounter(const Renumbering& renumbering) {
    // The base cannot hold a zero byte (a control character), so this key is unambiguous.
    std::string key = renumbering.base;
    key += '\0';
    key += std::to_string(renumbering.width);
    auto& skips = skips_[key];

    std::vector<std::int64_t> visited;
    std::int64_t counter = renumbering.first;
    for (;;) {
        const auto skip = skips.find(counter);
        if (skip != skips.end()) {
            visited.push_back(counter);
            counter = skip->second;
        } else if (names_.IndexOf(renumbering.NameWith(counter)) >= 0) {
            visited.push_back(counter);
            ++counter;
        } else {
            break;
        }
    }
    // Every counter walked over gives a taken name, and taken names stay taken; so will the
    // one returned, which the caller adds at once.
    for (const std::int64_t from : visited)
        skips[from] = counter + 1;
    skips[counter] = counter + 1;
    return counter;
}

} // namespace albumgrab
