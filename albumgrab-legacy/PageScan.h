#pragma once

#include "albumgrab-legacy/PageLines.h"

#include <optional>
#include <string>
#include <string_view>

namespace legacy {

/// The fixed texts that the scan looks for, compared byte for byte with the page's
/// Windows-1251 bytes (all of them are plain ASCII).
inline constexpr std::string_view kImageLinkPrefix = "<a href=\"/image.php?id=";
inline constexpr std::string_view kPhotoCountMarker = "<div class=\"photoname\">";
inline constexpr std::string_view kImageSourceMarker = "\"><img src=\"";
inline constexpr std::string_view kTitlePrefix = "<b class=notitle>";
inline constexpr std::string_view kAlbumIdParameter = "id";
inline constexpr std::string_view kThumbnailSegment = "/thumbnail";
inline constexpr std::string_view kTitleEnd = "</b>";

/// `line` without every leading and trailing byte whose code is 32 or below (spaces, tabs,
/// other control characters).
std::string_view TrimLine(std::string_view line);

/// The album number of an album address: the run of digits at the start of the value of the
/// first query parameter named exactly kAlbumIdParameter (letter case counts; the query runs
/// from the first "?" to a "#", its parameters parted by "&"), possibly empty; whatever
/// follows the run is ignored. "?uid=5&id=6" gives "6", "?id=6x" "6". An address without
/// such a parameter, or whose value does not begin with a digit ("?pid=3", "?ID=6",
/// "?id=-6", "?id="), gives the empty number, so the window's job then asks for the site's
/// page of an empty number.
std::string AlbumIdOf(std::string_view albumAddress);

/// The declared photo count as text: on the first line that holds kPhotoCountMarker
/// anywhere (lines not trimmed), the run of digits right after the marker, possibly empty
/// (StrToInt then refuses it). Nothing when no line holds the marker.
std::optional<std::string> PhotoCountText(const PageLines& lines);

/// True when the trimmed line begins with kImageLinkPrefix.
bool IsImageLine(std::string_view trimmedLine);
/// True when the trimmed line begins with kTitlePrefix.
bool IsTitleLine(std::string_view trimmedLine);

/// The number of lines that, trimmed, begin with kImageLinkPrefix.
int CountImageLines(const PageLines& lines);

/// The photo's address on a trimmed image line: what follows the first kImageSourceMarker
/// after the prefix, up to the first double quote, with the first "/thumbnail" taken out
/// (the segments on either side meet). An address without "/thumbnail" stays as it is. The
/// empty text when the line has no kImageSourceMarker or no closing quote, or when the address
/// is "/thumbnail" alone: such a line still holds its place among the photos, and that photo
/// fails, as its empty address cannot be requested.
std::string PhotoAddressOf(std::string_view trimmedImageLine);

/// The photo's title on a trimmed title line: what follows the prefix up to the first "</b>"
/// (the rest of the line when there is none), Windows-1251 bytes as the line has them. No
/// character reference is decoded and no space trimmed.
std::string_view PhotoTitleOf(std::string_view trimmedTitleLine);

/// The photo's file base name on a trimmed title line: its PhotoTitleOf decoded from
/// Windows-1251 to UTF-8 and made a bare file name (ag::TitleToFileName), so it names a file
/// directly in the destination folder.
std::string PhotoNameOf(std::string_view trimmedTitleLine);

/// Pages needed for `photoCount` photos at `photosPerPage` a page, rounded up; 0 for no
/// photos. `photosPerPage` must be above 0 when `photoCount` is. Computed without overflow.
int PageCountFor(int photoCount, int photosPerPage);

} // namespace legacy
