#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ag::cli {

/// The widest line of the help: a terminal of 80 columns shows it whole and keeps its last
/// column free.
inline constexpr std::size_t kHelpWidth = 79;

/// The columns that UTF-8 `text` takes on a terminal, as ColumnsOf counts them (a Cyrillic
/// letter of two bytes one, a wide character two).
std::size_t Columns(std::string_view text);

/// `words` joined by single blanks into lines of at most `width` columns: the first line
/// goes on from column `column` (what stands before it is the caller's), each further one
/// starts with `indent` blanks. A word is never split: one wider than a line stands alone on
/// it. The lines are joined by "\n", with none after the last.
std::string WrappedWords(const std::vector<std::string>& words, std::size_t column,
                         std::size_t indent, std::size_t width);

/// `text` as WrappedWords lays out its words (what stands between single blanks), from column
/// `indent` on and with every further line indented as much.
std::string Wrapped(std::string_view text, std::size_t indent, std::size_t width);

/// `text` (lines ended by "\n") with every line wider than `width` columns broken at its last
/// blank that fits, so that a block whose lines were broken by hand still fits once a number
/// or a translation made one longer. The rest goes on at the line's hanging indent: the column
/// of its text after the first run of two or more blanks that follows its start (a name and
/// its text, as in "  HOME  The home folder"), else the column of its first character. When
/// the next line starts at that column, it continues the same paragraph, and the rest is put
/// in front of it; otherwise the rest becomes a line of its own. A line with no such blank
/// stays as it is. Lines that fit are not changed.
std::string FittedLines(std::string_view text, std::size_t width);

} // namespace ag::cli
