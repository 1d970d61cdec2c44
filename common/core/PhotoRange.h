#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ag {

/// The photos of an album that a job takes by their numbers (from 1, in the album's order), as
/// a list such as "5,8-20,30-" gives them. A default range takes every photo.
class PhotoRange {
public:
    /// A span of numbers, both ends taken; `last` nothing for one open to the album's end.
    struct Span {
        std::int64_t first = 1;
        std::optional<std::int64_t> last;
        bool operator==(const Span&) const = default;
    };

    /// Why a list is no range, and the item of it that says so.
    struct Problem {
        enum class Kind {
            EmptyItem, ///< an empty list, or nothing between two commas or at either end
            Zero,      ///< a number 0: photos count from 1
            Reversed,  ///< a span whose first number is above its last ("3-1")
            Malformed  ///< anything else: no number, a sign, a letter, a second "-"
        };
        Kind kind = Kind::Malformed;
        /// The item as the list has it, the blanks around it dropped; empty for EmptyItem.
        std::string item;
        bool operator==(const Problem&) const = default;
    };

    /// Every photo.
    PhotoRange();

    /// The range `list` gives: items separated by commas, each "N" (photo N), "N-M" (N to M),
    /// "N-" (N to the album's end) or "-M" (1 to M), with N and M whole numbers from 1 in
    /// decimal digits; blanks and tabs may stand around an item and around its "-". Overlapping
    /// and adjacent spans merge. A number past any album's count is no problem, as it selects
    /// nothing beyond the album's photos; one past 2^63 - 1 counts as that.
    static std::variant<PhotoRange, Problem> Parse(std::string_view list);

    /// Whether photo `number` is taken.
    bool Contains(std::int64_t number) const;
    /// The last number taken, or nothing when the range is open to the album's end.
    std::optional<std::int64_t> Last() const;
    /// The numbers from `low` to `high` (both taken, `high` below 2^63 - 1) that the range takes;
    /// 0 when high < low.
    std::int64_t CountIn(std::int64_t low, std::int64_t high) const;
    /// The spans, in ascending order, none overlapping nor touching another.
    const std::vector<Span>& Spans() const { return spans_; }
    /// Whether the range takes every photo.
    bool TakesAll() const;

private:
    explicit PhotoRange(std::vector<Span> spans) : spans_(std::move(spans)) {}

    std::vector<Span> spans_;
};

} // namespace ag
