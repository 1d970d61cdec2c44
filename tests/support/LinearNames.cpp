/*
 * Gives each name in the list a spelling that no earlier result has, by comparing keys one by one.
 */
#include "tests/support/LinearNames.h"

#include "common/core/StringList.h"

#include <cstdint>

namespace agtest {

std::vector<std::string>
LinearNames(const std::vector<std::string>& bareNames,
            const std::function<ag::Renumbering(const std::string& name)>& renumberingOf) {
    std::vector<std::string> keys;
    std::vector<std::string> names;
    const auto taken = [&keys](const std::string& name) {
        const std::string key = ag::StringList::CaselessKey(name);
        for (const std::string& k : keys)
            if (k == key)
                return true;
        return false;
    };
    for (const std::string& name : bareNames) {
        std::string chosen = name;
        if (taken(name)) {
            const ag::Renumbering renumbering = renumberingOf(name);
            // If `first` is 2 and the candidates for 2 and 3 are taken, the loop stops at 4.
            std::int64_t counter = renumbering.first;
            while (taken(renumbering.NameWith(counter)))
                ++counter;
            chosen = renumbering.NameWith(counter);
        }
        // The chosen name's key goes in, so a later bare name equal to a numbered one counts as
        // taken.
        keys.push_back(ag::StringList::CaselessKey(chosen));
        names.push_back(chosen);
    }
    return names;
}

} // namespace agtest
