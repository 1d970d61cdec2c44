/*
 * Converts UTF-8 text to the locale's codeset and, for Shown, back again to see what survived.
 * Without a converter_ both directions return the text unchanged.
 */
#include "common/cli/TerminalCodeset.h"

#include <unistr.h>

#include <cstdint>
#include <stdexcept>
#include <utility>

namespace ag::cli {

TerminalCodeset::TerminalCodeset(const std::string& codeset) {
    if (codeset == "UTF-8" || codeset == "ANSI_X3.4-1968" || codeset.empty())
        return;
    try {
        // Made before codeset_ is set, so a throw leaves both members empty.
        converter_ = std::make_unique<CharsetConverter>((codeset + "//TRANSLIT").c_str(), "UTF-8");
        codeset_ = codeset;
    } catch (const std::runtime_error&) {
        // A codeset that iconv does not know: the text goes out as it stands.
    }
}

std::string TerminalCodeset::FromUtf8(std::string_view text) const {
    if (!converter_)
        return std::string(text);
    return converter_->Convert(text, [](std::string_view rest) {
        const int length =
            u8_mblen(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size());
        // Bytes that are not valid UTF-8 pass through one at a time; a valid character that cannot
        // be converted becomes one "?", however many bytes it takes.
        if (length <= 0)
            return std::pair(std::string(1, rest.front()), std::size_t{1});
        return std::pair(std::string("?"), static_cast<std::size_t>(length));
    });
}

std::string TerminalCodeset::Shown(std::string_view text) const {
    if (!converter_)
        return std::string(text);
    // Made on the first call and kept for later ones.
    if (!back_)
        back_ = std::make_unique<CharsetConverter>("UTF-8", codeset_.c_str());
    return back_->Convert(FromUtf8(text), [](std::string_view) {
        return std::pair(std::string("?"), std::size_t{1});
    });
}

} // namespace ag::cli
