#pragma once

#include "tools/sample-site/SampleAlbum.h"

#include <string>

namespace sample {

/// The HTML pages of the sample site as it sends them: Windows-1251 bytes, lines ended by
/// CR LF. `base` is the site's scheme and host where a page names an absolute address.
namespace pages {

/// Page `page` (from 1) of the album in the current layout: the count text ("<n> фото"),
/// then for each photo its picture link and, in a cell of its own, its title; a pager.
std::string AlbumPage(const SampleAlbum& album, int page);
/// The content warning that the site shows instead of an album until it is accepted; it
/// links to the acceptance address.
std::string WarningPage(int albumNumber);
/// An album page of the current layout that shows neither a count nor a photo.
std::string EmptyAlbumPage(int albumNumber);
/// A photo's own page in the current layout.
std::string PhotoPage(const Photo& photo);

/// Page `page` (from 1) of the album in the older layout: the count line, then for each photo
/// an image line (its thumbnail's absolute address) and a title line, indented.
std::string LegacyAlbumPage(const SampleAlbum& album, int page, const std::string& base);
/// An album page of the older layout without count line and without image lines.
std::string LegacyEmptyAlbumPage(int albumNumber);
/// A photo's own page in the older layout.
std::string LegacyPhotoPage(const Photo& photo, const std::string& base);

/// The site's start page, linking to the sample album in both layouts.
std::string IndexPage(const std::string& base);
/// Body of an error answer ("404 Not Found", say).
std::string ErrorPage(int status, const std::string& reason);

} // namespace pages
} // namespace sample
