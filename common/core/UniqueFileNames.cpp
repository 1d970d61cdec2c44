#include "common/core/UniqueFileNames.h"

#include <utility>
#include <vector>

namespace ag {

UniqueFileNames::UniqueFileNames(TrailingNumberFinder findTrailingNumber)
    : findTrailingNumber_(std::move(findTrailingNumber)) {}

std::string UniqueFileNames::AddName(const std::string& name) {
    if (names_.IndexOf(name) < 0) {
        names_.Add(name);
        return name;
    }
    auto known = renumberings_.find(name);
    if (known == renumberings_.end())
        known = renumberings_.emplace(name, RenumberingOf(name, findTrailingNumber_)).first;
    const Renumbering& renumbering = known->second;
    std::string unique = renumbering.NameWith(TakeFirstFreeCounter(renumbering));
    names_.Add(unique);
    return unique;
}

std::int64_t UniqueFileNames::TakeFirstFreeCounter(const Renumbering& renumbering) {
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

} // namespace ag
