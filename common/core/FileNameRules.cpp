#include "common/core/FileNameRules.h"

#include "common/core/Cp1251.h"

#include <unictype.h>
#include <unistr.h>

#include <cstdint>

namespace ag {

namespace {

bool IsForbidden(unsigned char c) {
    switch (c) {
    case '\\':
    case '/':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
        return true;
    default:
        return c < 0x20 || c == 0x7F;
    }
}

bool IsContinuationByte(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

/// True when `name` is made only of characters that show nothing: white space (blanks and
/// no-break spaces among it) and characters that are ignored when shown (soft hyphens,
/// zero-width and direction marks). A byte that is not well-formed UTF-8 shows.
bool LooksEmpty(std::string_view name) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
    std::size_t i = 0;
    while (i < name.size()) {
        ucs4_t c = 0;
        const int length = u8_mbtoucr(&c, bytes + i, name.size() - i);
        if (length <= 0 ||
            !(uc_is_property_white_space(c) || uc_is_property_default_ignorable_code_point(c)))
            return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

} // namespace

bool IsC1ControlAt(std::string_view text, std::size_t i) {
    return static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
           static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
           static_cast<unsigned char>(text[i + 1]) <= 0x9F;
}

std::string TitleToFileName(std::string_view title) {
    return BareFileName(Cp1251ToUtf8(title));
}

std::string BareFileName(std::string_view title) {
    std::string name;
    name.reserve(title.size());
    for (std::size_t i = 0; i < title.size(); ++i) {
        const auto byte = static_cast<unsigned char>(title[i]);
        if (IsC1ControlAt(title, i)) {
            name += '_';
            ++i; // both bytes of the character
        } else {
            name += IsForbidden(byte) ? '_' : title[i];
        }
    }
    for (char& c : name) {
        if (c != '.')
            break;
        c = '_';
    }
    // A name that shows nothing would show as its extension alone.
    if (LooksEmpty(name))
        name = kUntitledName;
    name.resize(CutAtCharacter(name, kMaxBareNameBytes).size());
    return name;
}

std::string_view CutAtCharacter(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    std::size_t cut = maxBytes;
    while (cut > 0 && IsContinuationByte(static_cast<unsigned char>(text[cut])))
        --cut;
    return text.substr(0, cut);
}

std::string FolderName(std::string_view text) {
    std::string valid;
    valid.reserve(text.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        ucs4_t c = 0;
        const int length = u8_mbtoucr(&c, bytes + i, text.size() - i);
        if (length <= 0) {
            valid += '_';
            ++i;
        } else {
            valid.append(text.substr(i, static_cast<std::size_t>(length)));
            i += static_cast<std::size_t>(length);
        }
    }
    return BareFileName(valid);
}

} // namespace ag
