#pragma once

#include "tools/sample-site/SampleAlbum.h"

#include <string>

namespace sample {

/// Addresses on the sample site whose scheme and host is `base` ("http://127.0.0.1:<port>").

/// Album page of the current layout, as a user types it: "<base>/users/demo/1001/".
std::string AlbumAddress(const std::string& base, int album = kAlbumNumber);
/// Album page of the older layout: "<base>/album.php?id=1001".
std::string LegacyAlbumAddress(const std::string& base, int album = kAlbumNumber);
/// Link path of a photo in the current layout: "/demo/1001/<id>".
std::string LinkPath(const Photo& photo);
/// A photo's image in the current layout: "<base>/photo/demo/1001/<id>.jpg".
std::string PhotoAddress(const std::string& base, const Photo& photo);
/// A photo's own page in the current layout, which its image request must name as the
/// referring page: "<base>/users/demo/1001/<id>/?do=full_image".
std::string PhotoPageAddress(const std::string& base, const Photo& photo);
/// A photo's image in the older layout: "<base>/photos/1001/<id>.jpg".
std::string LegacyPhotoAddress(const std::string& base, const Photo& photo);
/// Its thumbnail, as the older layout's album pages show it:
/// "<base>/photos/1001/thumbnail/<id>.jpg".
std::string LegacyThumbnailAddress(const std::string& base, const Photo& photo);

} // namespace sample
