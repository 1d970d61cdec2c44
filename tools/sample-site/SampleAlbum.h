#pragma once

#include "tools/sample-site/JpegMaker.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace sample {

/// The site's user who owns the sample album.
inline constexpr const char* kUser = "demo";
/// Number of the sample album, in both page layouts.
inline constexpr int kAlbumNumber = 1001;
/// Number of an album whose page shows neither a photo count nor a photo.
inline constexpr int kEmptyAlbumNumber = 2002;
/// The site's number of the first photo; the others follow on.
inline constexpr int kFirstPhotoId = 50001;

/// What the sample album holds.
struct AlbumSettings {
    int photoCount = 25;
    int photosPerPage = 12;
    /// Approximate size of each photo's JPEG file.
    std::size_t photoBytes = 30000;
    /// Photos added since the album's `photoCount`, shown in front of them as a site shows
    /// what is new: ids after the last of the others, in their order, titles of their own
    /// (NewerTitleOf). The others keep their ids, titles, pictures and photo pages.
    int newerPhotos = 0;
};

struct Photo {
    int id = 0;        ///< the site's number of the photo
    std::string title; ///< UTF-8, as the pages show it (in Windows-1251 there)
    std::string jpeg;  ///< the photo file, byte for byte
};

/// A generated album: titles (Cyrillic ones, duplicates, ones that need renaming or cleaning)
/// and a different real JPEG picture for each photo. The same settings always give the same
/// titles and the same bytes, so a test can build the album again to know what a download
/// must store.
class SampleAlbum {
public:
    /// Draws every photo now. Throws std::invalid_argument for a negative count (of the photos
    /// or the newer ones) or a page size below 1.
    explicit SampleAlbum(const AlbumSettings& settings);

    const AlbumSettings& Settings() const { return settings_; }
    int PhotoCount() const { return static_cast<int>(photos_.size()); }
    /// Pages of the album: the photo count divided by the page size, rounded up.
    int PageCount() const;
    /// Photo `index` (from 0), in the album's order (the newer photos first).
    const Photo& At(int index) const { return photos_.at(static_cast<std::size_t>(index)); }
    /// The photo with the site's number `id`, or nullptr.
    const Photo* FindById(int id) const;
    /// The photos on page `page` (from 1); none before the first page or past the last.
    std::span<const Photo> Page(int page) const;
    /// Pixel size the photos are drawn at.
    PictureSize PictureDimensions() const { return size_; }

    /// Title of photo `index` (from 0) of an album without newer photos, UTF-8.
    static std::string TitleOf(int index);
    /// Title of newer photo `index` (from 0), UTF-8: "Новое фото <index + 1>".
    static std::string NewerTitleOf(int index);

private:
    AlbumSettings settings_;
    PictureSize size_;
    std::vector<Photo> photos_;
};

} // namespace sample
