// Fuzz target: the legacy program's line scanner over an arbitrary page.
//
// Properties:
// - the lines are views into the page text, which is the page up to its first zero byte; they
//   hold no CR, LF or zero byte, and joined they give that text without its line ends;
// - a trimmed line is part of its line and neither begins nor ends with a byte of code 32 or
//   below;
// - a photo address cut from an image line holds no double quote and is no longer than the
//   line; a title line gives a sound file name (RequireSoundFileName);
// - the declared count and the album number are digit runs; the image lines counted are the
//   image lines found;
// - the page count for a count that converts covers every photo, and not one page more.
// The whole input is also read as an album address (the number after "id=").

#include "albumgrab-legacy/PageLines.h"
#include "albumgrab-legacy/PageScan.h"
#include "common/core/Convert.h"
#include "fuzz/FileNameProperties.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using agfuzz::Require;

bool IsDigits(std::string_view text) {
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

/// The page up to its first zero byte, without CR and LF bytes.
std::string WithoutLineEnds(std::string_view page) {
    std::string text;
    for (const char c : page.substr(0, page.find('\0')))
        if (c != '\r' && c != '\n')
            text += c;
    return text;
}

void CheckPageCount(const std::string& countText, int photosPerPage) {
    std::int32_t count = 0;
    if (!ag::TryStrToInt(countText, count))
        return; // the job stops with the conversion's message
    if (count > 0 && photosPerPage == 0)
        return; // the job stops: photos declared, none on the page
    const std::int64_t pages = legacy::PageCountFor(count, photosPerPage);
    if (count <= 0) {
        Require(pages == 0, "no photos need no page", countText);
        return;
    }
    Require(pages * photosPerPage >= count, "the pages hold every declared photo", countText);
    Require((pages - 1) * photosPerPage < count, "no page more than the photos need", countText);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view page(reinterpret_cast<const char*>(data), size);

    const legacy::PageLines lines{std::string(page)};
    Require(lines.Text() == page.substr(0, page.find('\0')),
            "the page text is the page up to its first zero byte", page);
    std::string joined;
    int imageLines = 0;
    for (const std::string_view line : lines) {
        Require(line.data() >= lines.Text().data() &&
                    line.data() + line.size() <= lines.Text().data() + lines.Text().size(),
                "a line is a view into the page text", line);
        Require(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos,
                "a line holds no line end and no zero byte", line);
        joined += line;

        const std::string_view trimmed = legacy::TrimLine(line);
        Require(trimmed.data() >= line.data() &&
                    trimmed.data() + trimmed.size() <= line.data() + line.size(),
                "a trimmed line is part of its line", line);
        Require(trimmed.empty() || (!IsBlank(trimmed.front()) && !IsBlank(trimmed.back())),
                "a trimmed line has no blank at either end", line);

        if (legacy::IsImageLine(trimmed)) {
            ++imageLines;
            const std::string address = legacy::PhotoAddressOf(trimmed);
            Require(address.find('"') == std::string::npos, "a photo address holds no quote", line);
            Require(address.size() <= trimmed.size(), "a photo address is cut from its line", line);
        } else if (legacy::IsTitleLine(trimmed)) {
            agfuzz::RequireSoundFileName(legacy::PhotoNameOf(trimmed));
        }
    }
    Require(joined == WithoutLineEnds(page), "the lines are the page without its line ends", page);
    Require(legacy::CountImageLines(lines) == imageLines, "the image lines counted are those found",
            page);

    if (const auto countText = legacy::PhotoCountText(lines)) {
        Require(IsDigits(*countText), "a declared count is a digit run", *countText);
        CheckPageCount(*countText, imageLines);
    }
    Require(IsDigits(legacy::AlbumIdOf(page)), "an album number is a digit run", page);
    return 0;
}
