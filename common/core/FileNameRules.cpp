#include "FileNameRules.h"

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

} // namespace

std::string BareFileName(std::string_view title) {
    std::string name;
    name.reserve(title.size());
    for (const char c : title)
        name += IsForbidden(static_cast<unsigned char>(c)) ? '_' : c;
    for (char& c : name) {
        if (c != '.')
            break;
        c = '_';
    }
    if (name.empty())
        name = kUntitledName;
    if (name.size() > kMaxBareNameBytes) {
        std::size_t cut = kMaxBareNameBytes;
        while (cut > 0 && IsContinuationByte(static_cast<unsigned char>(name[cut])))
            --cut;
        name.resize(cut);
    }
    return name;
}

} // namespace ag
