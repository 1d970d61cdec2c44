#include "albumgrab-legacy/PageScan.h"

#include "common/core/FileNameRules.h"

#include <cstdint>

namespace legacy {

namespace {

std::string_view DigitRun(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9')
        ++n;
    return text.substr(0, n);
}

bool IsBlank(char c) {
    // Without the cast, Windows-1251 letters, whose codes are above 127, would be negative where
    // char is signed and would be trimmed as blanks.
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

std::string_view TrimLine(std::string_view line) {
    std::size_t begin = 0;
    std::size_t end = line.size();
    while (begin < end && IsBlank(line[begin]))
        ++begin;
    while (end > begin && IsBlank(line[end - 1]))
        --end;
    return line.substr(begin, end - begin);
}

std::string AlbumIdOf(std::string_view albumAddress) {
    const std::size_t question = albumAddress.find('?');
    if (question == std::string_view::npos)
        return {};
    std::string_view query = albumAddress.substr(question + 1);
    query = query.substr(0, query.find('#'));
    for (;;) {
        const std::size_t end = query.find('&');
        const std::string_view parameter = query.substr(0, end);
        const std::size_t equals = parameter.find('=');
        if (parameter.substr(0, equals) == kAlbumIdParameter)
            return equals == std::string_view::npos
                       ? std::string()
                       : std::string(DigitRun(parameter.substr(equals + 1)));
        if (end == std::string_view::npos)
            return {};
        query.remove_prefix(end + 1);
    }
}

std::optional<std::string> PhotoCountText(const PageLines& lines) {
    for (const std::string_view line : lines) {
        const std::size_t marker = line.find(kPhotoCountMarker);
        // The first marker decides, even with no digit after it; later lines are not tried.
        if (marker != std::string_view::npos)
            return std::string(DigitRun(line.substr(marker + kPhotoCountMarker.size())));
    }
    return std::nullopt;
}

bool IsImageLine(std::string_view trimmedLine) {
    return trimmedLine.starts_with(kImageLinkPrefix);
}

bool IsTitleLine(std::string_view trimmedLine) {
    return trimmedLine.starts_with(kTitlePrefix);
}

int CountImageLines(const PageLines& lines) {
    int count = 0;
    for (const std::string_view line : lines)
        if (IsImageLine(TrimLine(line)))
            ++count;
    return count;
}

std::string PhotoAddressOf(std::string_view trimmedImageLine) {
    // The line must have passed IsImageLine: substr throws std::out_of_range for a line shorter
    // than the prefix.
    std::string_view rest = trimmedImageLine.substr(kImageLinkPrefix.size());
    const std::size_t source = rest.find(kImageSourceMarker);
    if (source == std::string_view::npos)
        return {};
    rest.remove_prefix(source + kImageSourceMarker.size());
    const std::size_t quote = rest.find('"');
    if (quote == std::string_view::npos)
        return {};
    std::string address(rest.substr(0, quote));
    // Example: an image source of "/pics/thumbnail/7.jpg" becomes "/pics/7.jpg".
    const std::size_t thumbnail = address.find(kThumbnailSegment);
    if (thumbnail != std::string::npos)
        address.erase(thumbnail, kThumbnailSegment.size());
    return address;
}

std::string_view PhotoTitleOf(std::string_view trimmedTitleLine) {
    std::string_view title = trimmedTitleLine.substr(kTitlePrefix.size());
    const std::size_t end = title.find(kTitleEnd);
    if (end != std::string_view::npos)
        title = title.substr(0, end);
    return title;
}

std::string PhotoNameOf(std::string_view trimmedTitleLine) {
    return ag::TitleToFileName(PhotoTitleOf(trimmedTitleLine));
}

int PageCountFor(int photoCount, int photosPerPage) {
    if (photoCount <= 0)
        return 0;
    // Adding photosPerPage - 1 rounds up: 41 photos at 20 a page give 60 / 20 = 3, and 40 give 59
    // / 20 = 2. The sum is made in 64 bits because it can pass the int range.
    const std::int64_t pages =
        (static_cast<std::int64_t>(photoCount) + photosPerPage - 1) / photosPerPage;
    return static_cast<int>(pages);
}

} // namespace legacy
