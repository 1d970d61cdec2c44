#include "fuzz/FuzzCheck.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace agfuzz {

namespace {

/// At most this many bytes of the detail are shown.
constexpr std::size_t kShownBytes = 300;

/// Printable ASCII as it stands, every other byte as \xNN.
std::string Escaped(std::string_view text) {
    std::string shown;
    for (const char c : text.substr(0, kShownBytes)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            shown += c;
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            shown += escape;
        }
    }
    if (text.size() > kShownBytes)
        shown += "... (" + std::to_string(text.size()) + " bytes)";
    return shown;
}

} // namespace

void Fail(std::string_view property, std::string_view detail) {
    std::fprintf(stderr, "\nPROPERTY VIOLATED: %.*s\n", static_cast<int>(property.size()),
                 property.data());
    if (!detail.empty())
        std::fprintf(stderr, "  at: \"%s\"\n", Escaped(detail).c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace agfuzz
