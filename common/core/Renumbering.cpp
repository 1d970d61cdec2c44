#include "common/core/Renumbering.h"

#include "common/core/Convert.h"

namespace ag {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::string TrailingNumberOf(const std::string& name) {
    std::size_t digits = name.size();
    while (digits > 0 && IsDigit(name[digits - 1]))
        --digits;
    if (digits == name.size())
        return {};
    // Digits that begin the name stand alone; otherwise the byte before them, which is no
    // digit, goes with them.
    return name.substr(digits == 0 ? 0 : digits - 1);
}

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

Renumbering RenumberingOf(const std::string& name, const TrailingNumberFinder& findTrailingNumber) {
    Renumbering renumbering{name, 1, 0};
    const std::string match = findTrailingNumber(name);
    // A match is a suffix of the name; anything else is no number of it.
    if (match.empty() || match.size() > name.size() ||
        name.compare(name.size() - match.size(), match.size(), match) != 0)
        return renumbering;
    std::int32_t value = 0;
    if (IsDigit(match.front()) || match.front() == ' ' || match.front() == '+' ||
        match.front() == '-') {
        // The character before the digits reads as part of the number: a space is skipped,
        // a sign is taken.
        if (TryStrToInt(match, value)) {
            renumbering.base = name.substr(0, name.size() - match.size());
            renumbering.first = std::int64_t{value} + 1;
        }
        return renumbering;
    }
    // Any other byte before the digits stays with the base; so does the rest of a character
    // of several bytes that it may end.
    const std::string digits = match.substr(1);
    if (TryStrToInt(digits, value)) {
        renumbering.base = name.substr(0, name.size() - digits.size());
        renumbering.first = std::int64_t{value} + 1;
        renumbering.width = digits.size();
    }
    return renumbering;
}

} // namespace ag
