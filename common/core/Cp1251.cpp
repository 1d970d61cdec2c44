#include "common/core/Cp1251.h"

#include "common/core/CharsetConverter.h"

#include <string>
#include <utility>

namespace ag {

namespace {

/// Length of the UTF-8 sequence that starts `text` as its first byte declares it (1 for a
/// byte that starts none), so that one unconvertible character gives one "?".
std::size_t Utf8SequenceLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text.front());
    std::size_t length = 1;
    if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    for (std::size_t i = 1; i < length; ++i)
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return i;
    return length;
}

} // namespace

std::string Cp1251ToUtf8(std::string_view bytes) {
    // One descriptor per thread and direction: names are made by the thousand.
    thread_local CharsetConverter decoder("UTF-8", "CP1251");
    return decoder.Convert(bytes, [](std::string_view rest) {
        // The byte with no character (0x98) is read as the C1 control of that number, as the
        // code page's Windows and ICU decoders read it.
        const auto byte = static_cast<unsigned char>(rest.front());
        return std::pair(std::string{static_cast<char>(0xC0 | (byte >> 6)),
                                     static_cast<char>(0x80 | (byte & 0x3F))},
                         std::size_t{1});
    });
}

std::string Utf8ToCp1251(std::string_view utf8) {
    thread_local CharsetConverter encoder("CP1251", "UTF-8");
    return encoder.Convert(utf8, [](std::string_view rest) {
        return std::pair(std::string("?"), Utf8SequenceLength(rest));
    });
}

} // namespace ag
