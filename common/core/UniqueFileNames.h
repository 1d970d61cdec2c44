#pragma once

#include "common/core/Renumbering.h"
#include "common/core/StringList.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace ag {

/// The file names of one job's photos, in title order, unique with letter case ignored (as
/// StringList::IndexOf compares). A name not taken yet is added as it stands; a taken one gets
/// the first free counter of its Renumbering. The same names in the same order always give the
/// same results, exactly those that a linear search of every candidate would give, and each
/// result depends only on the names added before it. Look-ups are hashed and the counter walk
/// is memoised per base (names are only ever added, so a counter once found taken stays
/// taken), so each name costs about the same at any list length.
class UniqueFileNames {
public:
    /// `findTrailingNumber` reads the number that ends a taken name (see TrailingNumberFinder);
    /// it must give the same text for the same name throughout.
    explicit UniqueFileNames(TrailingNumberFinder findTrailingNumber);

    /// Numbers `name` (a bare file name, UTF-8) when it is taken, appends the result and
    /// returns it. Never fails.
    std::string AddName(const std::string& name);

    /// Every name added, in order.
    const StringList& Names() const { return names_; }

private:
    /// The first counter from `renumbering.first` on whose name is not taken, recorded as
    /// taken from now on: the caller adds that name at once.
    std::int64_t TakeFirstFreeCounter(const Renumbering& renumbering);

    TrailingNumberFinder findTrailingNumber_;
    StringList names_;
    /// The renumbering of each name found taken, so that a name repeated many times is read
    /// once.
    std::unordered_map<std::string, Renumbering> renumberings_;
    /// Per base and width: counter -> a higher counter such that every counter from the key up
    /// to, not including, the value gives a taken name.
    std::unordered_map<std::string, std::unordered_map<std::int64_t, std::int64_t>> skips_;
};

} // namespace ag
