#pragma once

#include <string_view>

namespace albumgrab {

// What the album scan looks for in the site's pages. The pages are Windows-1251 bytes and are
// matched as such, so every text here is held in that code page: "\xF4\xEE\xF2\xEE" is
// "фото"; "\t", "\n" and "\r" are the raw TAB, LF and CR characters, not pattern escapes.

/// Group 1 of the first match is the number of photos that the album declares.
inline constexpr std::string_view kPhotoCountPattern =
    "<div class=\"photoname\">[ \t\n\r]*([0-9]*) \xF4\xEE\xF2\xEE";

/// One match per photo on an album page; group 1 is the link path (between "/users" and the
/// link's final "/").
inline constexpr std::string_view kPictureLinkPattern =
    "<td class=\"picture\"><a href=\"/users([A-Za-z0-9/_]*)/\">";

/// One match per photo title on an album page; group 1 is the title. The group is greedy and
/// does not cross a line feed, so a title runs to the last "</b>" of its line.
inline constexpr std::string_view kPhotoTitlePattern =
    "<td *class=\"middle2\" *>[ \n\r\t]*<div class=\"photoname\">[ \n\r\t]*.*[ \n\r\t]*<b>(.*)</b>";

/// The run of digits that ends a name, with the one byte before it unless the digits begin
/// the name.
inline constexpr std::string_view kTrailingNumberPattern = "(?:^|[^0-9])[0-9]+$";

/// Found anywhere in a page, it marks the site's content-warning page; appended to the album
/// address, it accepts the warning.
inline constexpr std::string_view kWarningMarker = "/warning/?accept=true";

} // namespace albumgrab
