#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ag::cli {

/// The parsers of the options' values, one a kind of value. Each gives nothing for a text it
/// does not take, and never throws.

/// `text` as a whole number from `low` to `high`, or nothing: no sign, no blank.
std::optional<int> NumberIn(const std::string& text, int low, int high);

/// `text` as a plain decimal number ("2", "0.25", ".5"), or nothing: no sign, no exponent.
std::optional<double> DecimalOf(std::string_view text);

/// `text` as seconds from 0 (a millisecond when `aboveZero`) to kMaxSeconds, rounded to the
/// nearest millisecond, or nothing.
std::optional<std::chrono::milliseconds> SecondsOf(const std::string& text, bool aboveZero);

/// `text` as bytes per second above 0, with wget's suffixes ("200k" counts 1024 a k, "2.5M"
/// 1048576 an M, either case), or nothing; past 10^15 is nothing.
std::optional<std::int64_t> RateOf(std::string_view text);

} // namespace ag::cli
