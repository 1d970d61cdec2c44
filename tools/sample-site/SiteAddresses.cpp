/*
 * Every address is put together from one base, the fixed user and album number, and a photo's id.
 * LinkPath holds the part that a photo's image and its page share in the current layout.
 */
#include "tools/sample-site/SiteAddresses.h"

namespace sample {

namespace {
std::string Id(const Photo& photo) {
    return std::to_string(photo.id);
}
std::string Album() {
    return std::to_string(kAlbumNumber);
}
} // namespace

std::string AlbumAddress(const std::string& base, int album) {
    return base + "/users/" + kUser + "/" + std::to_string(album) + "/";
}

// Only the album addresses take a number, so they can also name an album other than the sample
// one; photo addresses are tied to kAlbumNumber.
std::string LegacyAlbumAddress(const std::string& base, int album) {
    return base + "/album.php?id=" + std::to_string(album);
}

std::string LinkPath(const Photo& photo) {
    return std::string("/") + kUser + "/" + Album() + "/" + Id(photo);
}

std::string PhotoAddress(const std::string& base, const Photo& photo) {
    return base + "/photo" + LinkPath(photo) + ".jpg";
}

std::string PhotoPageAddress(const std::string& base, const Photo& photo) {
    return base + "/users" + LinkPath(photo) + "/?do=full_image";
}

std::string LegacyPhotoAddress(const std::string& base, const Photo& photo) {
    return base + "/photos/" + Album() + "/" + Id(photo) + ".jpg";
}

std::string LegacyThumbnailAddress(const std::string& base, const Photo& photo) {
    return base + "/photos/" + Album() + "/thumbnail/" + Id(photo) + ".jpg";
}

} // namespace sample
