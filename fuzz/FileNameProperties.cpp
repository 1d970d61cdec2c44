/*
 * Holds one generated photo name to the file name rules and ends the process at the first rule it
 * breaks.
 */
#include "fuzz/FileNameProperties.h"

#include "common/core/FileNameRules.h"
#include "fuzz/FuzzCheck.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <string_view>

namespace agfuzz {

namespace {

bool IsValidUtf8(const std::string& text) {
    // Stateless makes a sequence cut off at the end of the text an error instead of keeping it for
    // a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    return !decoder.hasError();
}

} // namespace

void RequireSoundFileName(const std::string& name) {
    // Must come first: front() on an empty string is undefined.
    Require(!name.empty(), "a file name is never empty");
    Require(name.front() != '.', "a file name is never hidden", name);
    Require(IsValidUtf8(name), "a file name is valid UTF-8", name);
    // The limit is in bytes, so a Cyrillic letter counts as two.
    Require(name.size() + ag::kPhotoExtension.size() + ag::kSpareNameBytes <= ag::kMaxFileNameBytes,
            "a file name and its extension leave the spare bytes free", name);
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const auto byte = static_cast<unsigned char>(c);
        Require(byte >= 0x20 && byte != 0x7F, "a file name holds no control character", name);
        // The name is valid UTF-8 here, so C2 and a byte 80..9F are one of U+0080..U+009F.
        const bool c1 =
            byte == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9F;
        // C2 85 (U+0085) fails here, while C2 A0 (U+00A0) passes.
        Require(!c1, "a file name holds no C1 control character", name);
        Require(std::string_view("\\/:*?\"<>|").find(c) == std::string_view::npos,
                "a file name holds no path separator or other forbidden character", name);
    }
}

} // namespace agfuzz
