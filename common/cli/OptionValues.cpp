/*
 * Checks option texts and turns them into numbers. SecondsOf and RateOf leave the syntax to
 * DecimalOf, then apply their own unit, rounding and range, while NumberIn parses whole numbers by
 * itself.
 */
#include "common/cli/OptionValues.h"

#include "common/cli/CommandLineOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ag::cli {

std::optional<int> NumberIn(const std::string& text, int low, int high) {
    int n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    // from_chars stops at the first character it cannot use, so "12x" yields 12 with `end` short
    // of the text's end and is refused.
    if (error != std::errc() || end != text.data() + text.size() || n < low || n > high)
        return std::nullopt;
    return n;
}

std::optional<double> DecimalOf(std::string_view text) {
    const auto digits =
        std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Keeps out forms that from_chars would accept, such as "-1", "1e3" and "inf".
    if (digits == 0 ||
        digits + std::count(text.begin(), text.end(), '.') !=
            static_cast<std::ptrdiff_t>(text.size()) ||
        std::count(text.begin(), text.end(), '.') > 1)
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::chrono::milliseconds> SecondsOf(const std::string& text, bool aboveZero) {
    const std::optional<double> seconds = DecimalOf(text);
    if (!seconds || *seconds > kMaxSeconds)
        return std::nullopt;
    const auto ms = std::chrono::milliseconds(std::llround(*seconds * 1000));
    // Tested after rounding: "0.0004" has become 0 ms and is refused here, while "0.0006" has
    // become 1 ms.
    if (aboveZero && ms.count() < 1)
        return std::nullopt;
    return ms;
}

std::optional<std::int64_t> RateOf(std::string_view text) {
    double unit = 1;
    if (text.ends_with('k') || text.ends_with('K'))
        unit = 1024;
    else if (text.ends_with('m') || text.ends_with('M'))
        unit = 1024 * 1024;
    // DecimalOf refuses letters, so the suffix goes first: "2.5M" leaves 2.5, times 1048576 is
    // 2621440.
    if (unit != 1)
        text.remove_suffix(1);
    const std::optional<double> number = DecimalOf(text);
    // A petabyte a second is past any link.
    if (!number || *number * unit > 1e15)
        return std::nullopt;
    const auto rate = static_cast<std::int64_t>(std::llround(*number * unit));
    if (rate < 1)
        return std::nullopt;
    return rate;
}

} // namespace ag::cli
