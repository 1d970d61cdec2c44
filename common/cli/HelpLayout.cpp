/*
 * Lays out help text by terminal columns rather than bytes, in two ways. WrappedWords builds lines
 * from words that may not be split, and Wrapped feeds it a text cut at its blanks. FittedLines
 * takes text already broken into lines and works on those that are too wide: HangOf finds where
 * the continuation starts, BreakOf where to cut, and the rest flows into the next line or a new
 * one.
 */
#include "common/cli/HelpLayout.h"

#include "common/cli/TerminalText.h"

#include <algorithm>

namespace ag::cli {

namespace {

/// The hanging indent of `line` (see FittedLines): its column, and the byte where the text at
/// that column starts.
struct Hang {
    std::size_t column = 0;
    std::size_t byte = 0;
};

// "  HOME  The home folder" starts at byte 2, has its gap at 6 and its text at 8, so the hang is
// column 8. Blanks at the end of a line are no gap: the hang then falls back to the first
// character.
Hang HangOf(std::string_view line) {
    const std::size_t start = std::min(line.find_first_not_of(' '), line.size());
    const std::size_t gap = line.find("  ", start);
    const std::size_t text =
        gap == std::string_view::npos ? std::string_view::npos : line.find_first_not_of(' ', gap);
    const std::size_t byte = text == std::string_view::npos ? start : text;
    return {Columns(line.substr(0, byte)), byte};
}

/// The blank of `line` after `from` at which it breaks to fit `width`: the last whose text
/// before it fits, else the first; npos when there is none.
std::size_t BreakOf(std::string_view line, std::size_t from, std::size_t width) {
    std::size_t chosen = std::string_view::npos;
    for (std::size_t blank = line.find(' ', from); blank != std::string_view::npos;
         blank = line.find(' ', blank + 1)) {
        if (line.find_first_not_of(' ', blank) == std::string_view::npos)
            break; // only blanks follow
        // The first blank is taken even when the text before it is too wide, as a cut there still
        // shortens the line.
        if (chosen != std::string_view::npos && Columns(line.substr(0, blank)) > width)
            break;
        chosen = blank;
    }
    return chosen;
}

std::string_view WithoutBlanksAround(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

/// The pieces of `text` between the `delimiter`s, empty ones included.
std::vector<std::string> Split(std::string_view text, char delimiter) {
    std::vector<std::string> pieces;
    for (;;) {
        const std::size_t end = text.find(delimiter);
        pieces.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos)
            return pieces;
        text.remove_prefix(end + 1);
    }
}

} // namespace

std::size_t Columns(std::string_view text) {
    return static_cast<std::size_t>(ColumnsOf(text));
}

std::string WrappedWords(const std::vector<std::string>& words, std::size_t column,
                         std::size_t indent, std::size_t width) {
    std::string out;
    bool lineStart = true;
    for (const std::string& word : words) {
        // At column 70 of 79, a word of 8 columns still fits (70 + 1 + 8 = 79) and one of 9 moves
        // down. The first word of a line stays put however wide it is, or an empty line would
        // stand before it.
        if (!lineStart && column + 1 + Columns(word) > width) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
            lineStart = true;
        }
        if (!lineStart) {
            out += ' ';
            ++column;
        }
        out += word;
        column += Columns(word);
        lineStart = false;
    }
    return out;
}

std::string Wrapped(std::string_view text, std::size_t indent, std::size_t width) {
    return WrappedWords(Split(text, ' '), indent, indent, width);
}

std::string FittedLines(std::string_view text, std::size_t width) {
    std::vector<std::string> lines = Split(text, '\n');
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        bool carried = false;
        while (Columns(line) > width) {
            const Hang hang = HangOf(line);
            // Searching from the hang keeps the name and its gap whole and leaves at least one
            // word behind, so each pass shortens the line.
            const std::size_t blank = BreakOf(line, hang.byte, width);
            if (blank == std::string::npos)
                break;
            const std::string rest(WithoutBlanksAround(std::string_view(line).substr(blank)));
            line.erase(line.find_last_not_of(' ', blank) + 1);
            out += line + "\n";
            const std::string indent(hang.column, ' ');
            std::string* next = i + 1 < lines.size() ? &lines[i + 1] : nullptr;
            // Leading blanks are one byte and one column each, so this byte offset compares with a
            // column. The joined line may now be too wide itself; the outer loop breaks it in
            // turn.
            if (next && next->find_first_not_of(' ') == hang.column) {
                *next = indent + rest + " " + next->substr(hang.column);
                carried = true;
                break;
            }
            line = indent + rest;
        }
        // The kept part and its newline are already written.
        if (carried)
            continue;
        out += line;
        if (i + 1 < lines.size())
            out += '\n';
    }
    return out;
}

} // namespace ag::cli
