#include "common/cli/TerminalText.h"

#include "common/core/FileNameRules.h"

#include <unictype.h>
#include <unistr.h>
#include <uniwidth.h>

#include <cstdint>

namespace ag::cli {

namespace {

/// Length of the well-formed UTF-8 sequence at the start of `text` (RFC 3629: no overlong
/// form, no surrogate, nothing past U+10FFFF), or 0 when there is none.
std::size_t SequenceLength(std::string_view text) {
    const auto byte = [&text](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    std::uint8_t low = 0x80; // bounds of the second byte
    std::uint8_t high = 0xBF;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

bool IsControl(std::string_view sequence) {
    const auto lead = static_cast<std::uint8_t>(sequence[0]);
    if (sequence.size() == 1)
        return lead < 0x20 || lead == 0x7F;
    return sequence.size() == 2 && ag::IsC1ControlAt(sequence, 0);
}

/// True for a character that changes the order in which the text around it is shown, or that
/// shows as nothing where it stands: the direction controls (embeddings, overrides, isolates
/// and marks, U+061C among them), the zero-width characters U+200B to U+200F, the byte order
/// mark U+FEFF and the soft hyphen U+00AD. `sequence` is one well-formed character.
bool HidesText(std::string_view sequence) {
    ucs4_t c = 0;
    u8_mbtouc(&c, reinterpret_cast<const std::uint8_t*>(sequence.data()), sequence.size());
    return uc_is_property_bidi_control(c) || (c >= 0x200B && c <= 0x200F) || c == 0xFEFF ||
           c == 0x00AD;
}

void AppendOctal(std::string& out, std::string_view bytes) {
    for (const char c : bytes) {
        const auto value = static_cast<std::uint8_t>(c);
        out += '\\';
        out += static_cast<char>('0' + (value >> 6));
        out += static_cast<char>('0' + ((value >> 3) & 7));
        out += static_cast<char>('0' + (value & 7));
    }
}

/// Calls `each(width, length)` for the characters of `text` in order, `length` in bytes, until it
/// gives false.
template <typename Each> void ForEachCharacter(std::string_view text, Each each) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        ucs4_t c = 0;
        const int length = u8_mbtouc(&c, bytes + i, text.size() - i);
        // A control character counts as one column; TerminalText leaves none.
        const int width = uc_width(c, "UTF-8");
        if (!each(width < 0 ? 1 : width, static_cast<std::size_t>(length)))
            return;
        i += static_cast<std::size_t>(length);
    }
}

} // namespace

std::string TerminalText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = SequenceLength(text);
        const std::string_view sequence = text.substr(0, length == 0 ? 1 : length);
        if (length == 0 || IsControl(sequence) || HidesText(sequence))
            AppendOctal(out, sequence);
        else
            out += sequence;
        text.remove_prefix(sequence.size());
    }
    return out;
}

int ColumnsOf(std::string_view text) {
    int columns = 0;
    ForEachCharacter(text, [&columns](int width, std::size_t) {
        columns += width;
        return true;
    });
    return columns;
}

std::string_view FittingStart(std::string_view text, int columns) {
    int used = 0;
    std::size_t end = 0;
    ForEachCharacter(text, [&](int width, std::size_t length) {
        if (used + width > columns)
            return false;
        used += width;
        end += length;
        return true;
    });
    return text.substr(0, end);
}

std::string BrokenAtSpaces(std::string_view text, int columns, int indent) {
    std::string lines;
    int used = indent;
    bool lineEmpty = true;
    for (;;) {
        const auto space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        const int width = ColumnsOf(word);
        if (lineEmpty) {
            used += width;
        } else if (used + 1 + width < columns) {
            lines += ' ';
            used += 1 + width;
        } else {
            lines += '\n';
            used = width;
        }
        lines += word;
        lineEmpty = false;
        if (space == std::string_view::npos)
            return lines;
        text.remove_prefix(space + 1);
    }
}

} // namespace ag::cli
