#pragma once

#include <string>
#include <string_view>

namespace ag::cli {

/// `text` made safe to print on a terminal: every byte that a terminal would act on instead of
/// showing is written as a backslash and three octal digits, as wget writes it ("\033" for
/// ESC, "\007" for BEL, "\015" for a carriage return). That covers the C0 controls (line feeds
/// and tabs included: one text gives one line), DEL, the C1 controls (U+0080 to U+009F, whose
/// two UTF-8 bytes are both written so) and every byte that is not part of well-formed UTF-8.
/// The characters that would hide text or show it in another order are written so too, byte
/// by byte: the direction controls (U+202A to U+202E, U+2066 to U+2069, U+061C, U+200E,
/// U+200F), the zero-width characters U+200B to U+200D, the byte order mark U+FEFF and the soft
/// hyphen U+00AD. Other well-formed UTF-8 text, Cyrillic included, is kept as it is. The
/// backslash itself is kept.
std::string TerminalText(std::string_view text);

/// The columns of a terminal that `text` (well-formed UTF-8 without controls, as TerminalText
/// gives it) fills: a wide character (CJK, say) takes two, a combining one none, any other one.
int ColumnsOf(std::string_view text);

/// The longest start of `text` (as for ColumnsOf) that fills at most `columns` columns, cut at
/// a character boundary.
std::string_view FittingStart(std::string_view text, int columns);

/// `text` (one line, as for ColumnsOf) broken at its spaces into lines joined by "\n", each
/// filling fewer than `columns` columns, the first starting `indent` columns in. A word too
/// wide for a line stands on a line of its own.
std::string BrokenAtSpaces(std::string_view text, int columns, int indent = 0);

} // namespace ag::cli
