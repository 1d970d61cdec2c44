#pragma once

#include "StringList.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace albumgrab {

/// How a name that is already taken is numbered anew: `base` followed by a counter, starting
/// at `first` and going up while the result is taken.
struct Renumbering {
    std::string base;
    std::int64_t first = 1;
    /// Digits the counter is padded to with leading zeros; 0 writes it plainly.
    std::size_t width = 0;

    /// `base` followed by `counter` in decimal, "-" in front when negative, zero-padded to
    /// `width` digits.
    std::string NameWith(std::int64_t counter) const;
};

/// The renumbering of a taken name (UTF-8), read from the digits that end it, as
/// kTrailingNumberPattern finds them through MatchAll (PrepareMatcher must have run):
/// - no final digits: the whole name and 1 ("Sea" -> "Sea1");
/// - the digits begin the name, or follow a space or a sign: that character goes with the
///   number, which is read as a signed decimal and goes up by one ("Sea 5" -> "Sea6",
///   "2006" -> "2007", "x-5" -> "x-4");
/// - the digits follow any other character (several bytes of one character included): the
///   digits alone are replaced by their value plus one, zero-padded to their width
///   ("IMG_0001" -> "IMG_0002", "Sea12" -> "Sea13");
/// - a number beyond the signed 32-bit range: the whole name and 1.
/// Never cuts a character in half: at most the final digits and one ASCII byte are dropped.
Renumbering RenumberingOf(const std::string& name);

/// The bare file name (UTF-8) of a photo title as the page has it (Windows-1251 bytes):
/// decoded, then made an ag::BareFileName (forbidden characters replaced, never empty, never
/// hidden, cut to the length limit).
std::string TitleToFileName(std::string_view title);

/// The file names of one job's photos, in title order, unique with letter case ignored (as
/// ag::StringList::IndexOf compares). A name not taken yet is added as it stands; a taken one
/// gets the first free counter of its Renumbering. The same titles in the same order always
/// give the same names, exactly those that a linear search of every candidate would give.
/// Look-ups are hashed and the counter walk is memoised per base (names are only ever added,
/// so a counter once found taken stays taken), so each name costs about the same at any
/// list length. Needs PrepareMatcher to have run.
class UniqueNames {
public:
    /// Makes `title` (Windows-1251 bytes) a file name, numbers it when taken, appends it and
    /// returns it. Never fails.
    std::string AddTitle(std::string_view title);
    /// Same for a name that is already a bare file name (UTF-8).
    std::string AddName(const std::string& name);

    /// Every name added, in order.
    const ag::StringList& Names() const { return names_; }

private:
    /// The first counter from `renumbering.first` on whose name is not taken, recorded as
    /// taken from now on: the caller adds that name at once.
    std::int64_t TakeFirstFreeCounter(const Renumbering& renumbering);

    ag::StringList names_;
    /// The renumbering of each name found taken, so that a title repeated many times is
    /// matched once.
    std::unordered_map<std::string, Renumbering> renumberings_;
    /// Per base and width: counter -> a higher counter such that every counter from the key up
    /// to, not including, the value gives a taken name.
    std::unordered_map<std::string, std::unordered_map<std::int64_t, std::int64_t>> skips_;
};

} // namespace albumgrab
