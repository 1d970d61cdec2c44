/*
 * Turns a list of photo numbers into sorted, disjoint spans and answers questions about them.
 * Parsing splits the list at its commas, reads each piece as a span and gives up at the first
 * piece that is none; the spans are then sorted and merged. The look-ups rely on that order and on
 * at least one span being there. An open end stays an empty optional in the stored spans and
 * counts as the largest 64-bit value in comparisons.
 */
#include "common/core/PhotoRange.h"

#include <algorithm>
#include <limits>

namespace ag {

namespace {

constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();

std::string_view WithoutBlanks(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return {};
    return text.substr(start, text.find_last_not_of(" \t") + 1 - start);
}

/// `text` as a number of decimal digits alone, at most kLargest; nothing for any other text.
std::optional<std::int64_t> NumberOf(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    std::int64_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        // Tests before multiplying, so the sum cannot overflow. Once at kLargest the number stays
        // there, while the loop goes on to reject a later non-digit.
        number = number > (kLargest - digit) / 10 ? kLargest : number * 10 + digit;
    }
    return number;
}

/// The span of one item, or why it is none.
std::variant<PhotoRange::Span, PhotoRange::Problem> SpanOf(std::string_view text) {
    using Kind = PhotoRange::Problem::Kind;
    const std::string_view item = WithoutBlanks(text);
    const auto problem = [&](Kind kind) { return PhotoRange::Problem{kind, std::string(item)}; };
    if (item.empty())
        return problem(Kind::EmptyItem);
    // Splits at the first dash only: in "1-2-3" the second part is "2-3", which NumberOf rejects.
    // "-5" is no negative number but the span 1 to 5.
    const std::size_t dash = item.find('-');
    if (dash == std::string_view::npos) {
        const std::optional<std::int64_t> number = NumberOf(item);
        if (!number)
            return problem(Kind::Malformed);
        if (*number == 0)
            return problem(Kind::Zero);
        return PhotoRange::Span{*number, *number};
    }
    const std::string_view before = WithoutBlanks(item.substr(0, dash));
    const std::string_view after = WithoutBlanks(item.substr(dash + 1));
    if (before.empty() && after.empty())
        return problem(Kind::Malformed);
    const std::optional<std::int64_t> first = before.empty() ? 1 : NumberOf(before);
    const std::optional<std::int64_t> last =
        after.empty() ? std::optional<std::int64_t>(kLargest) : NumberOf(after);
    if (!first || !last)
        return problem(Kind::Malformed);
    if (*first == 0 || *last == 0)
        return problem(Kind::Zero);
    if (*first > *last)
        return problem(Kind::Reversed);
    return PhotoRange::Span{*first, after.empty() ? std::nullopt : last};
}

std::int64_t LastOf(const PhotoRange::Span& span) {
    return span.last.value_or(kLargest);
}

} // namespace

PhotoRange::PhotoRange() : spans_{Span{1, std::nullopt}} {}

std::variant<PhotoRange, PhotoRange::Problem> PhotoRange::Parse(std::string_view list) {
    std::vector<Span> spans;
    for (std::size_t start = 0;;) {
        // Without a further comma, find gives npos, which min brings down to the list's end. After
        // a final comma, as in "5,", one more round sees an empty item and reports it.
        const std::size_t comma = std::min(list.find(',', start), list.size());
        std::variant<Span, Problem> span = SpanOf(list.substr(start, comma - start));
        if (Problem* problem = std::get_if<Problem>(&span))
            return std::move(*problem);
        spans.push_back(std::get<Span>(span));
        if (comma == list.size())
            break;
        start = comma + 1;
    }
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.first < b.first; });
    std::vector<Span> merged;
    // Sorted by first number, a span can only join the last merged one: "21-30,5,8-20" gives 5 and
    // 8-30. The test against kLargest comes first because adding 1 to it would overflow.
    for (const Span& span : spans) {
        // One that starts within the span before, or right after it, joins it.
        if (!merged.empty() &&
            (LastOf(merged.back()) == kLargest || span.first <= LastOf(merged.back()) + 1)) {
            // Only a later end extends the span: in "1-10,2-3" the end stays 10.
            if (LastOf(span) > LastOf(merged.back()))
                merged.back().last = span.last;
            continue;
        }
        merged.push_back(span);
    }
    return PhotoRange(std::move(merged));
}

bool PhotoRange::Contains(std::int64_t number) const {
    // The last span that starts at `number` or before it is the only one that may hold it.
    const auto after =
        std::upper_bound(spans_.begin(), spans_.end(), number,
                         [](std::int64_t n, const Span& span) { return n < span.first; });
    return after != spans_.begin() && number <= LastOf(*std::prev(after));
}

std::optional<std::int64_t> PhotoRange::Last() const {
    return spans_.back().last;
}

std::int64_t PhotoRange::CountIn(std::int64_t low, std::int64_t high) const {
    std::int64_t count = 0;
    for (const Span& span : spans_) {
        const std::int64_t from = std::max(span.first, low);
        // For "5,8-20" asked from 10 to 30, the first span gives nothing and the second 10 to 20,
        // so 11.
        const std::int64_t to = std::min(LastOf(span), high);
        if (from <= to)
            count += to - from + 1;
    }
    return count;
}

bool PhotoRange::TakesAll() const {
    // One comparison suffices because merging has joined lists such as "1-4,5-" into a single open
    // span.
    return spans_.size() == 1 && spans_.front().first == 1 && !spans_.front().last;
}

} // namespace ag
