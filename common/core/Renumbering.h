#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace ag {

/// Finds the number that ends a name (UTF-8): the whole text of the first match of
/// "(?:^|[^0-9])[0-9]+$", that is the run of digits that ends the name together with the one
/// byte before it, unless the digits begin the name. Gives the empty text when the name does
/// not end in a digit. Each program supplies its own: albumgrab runs that pattern through its
/// matcher, the legacy program, which has no matcher, scans (TrailingNumberOf).
using TrailingNumberFinder = std::function<std::string(const std::string& name)>;

/// The same text as the pattern above gives for a name without a line feed (no file name holds
/// one), found by a plain scan from the end of the name.
std::string TrailingNumberOf(const std::string& name);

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

/// The renumbering of a taken name (UTF-8), read from the number that `findTrailingNumber`
/// finds at its end:
/// - no final digits: the whole name and 1 ("Sea" -> "Sea1");
/// - the digits begin the name, or follow a space or a sign: that character goes with the
///   number, which is read as a signed decimal and goes up by one ("Sea 5" -> "Sea6",
///   "2006" -> "2007", "x-5" -> "x-4");
/// - the digits follow any other character (several bytes of one character included): the
///   digits alone are replaced by their value plus one, zero-padded to their width
///   ("IMG_0001" -> "IMG_0002", "Sea12" -> "Sea13");
/// - a number beyond the signed 32-bit range: the whole name and 1.
/// Never cuts a character in half: at most the final digits and one ASCII byte are dropped.
Renumbering RenumberingOf(const std::string& name, const TrailingNumberFinder& findTrailingNumber);

} // namespace ag
