#include "tools/sample-site/SampleAlbum.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace sample {

namespace {

// The first photos' titles: repeated ones, ones that differ only in letter case, ones that end
// in a number, and ones with characters that a file name cannot hold.
constexpr std::array<const char*, 25> kTitles = {
    "Закат над морем",
    "Sea",
    "Sea",
    "Sea",
    "Sea 5",
    "Sea 5",
    "2006",
    "2006",
    "Закат",
    "закат",
    "Лес/поле",
    "Кот Васька",
    "Ёлка",
    "sea",
    "Москва: Кремль",
    "Утро",
    "Утро",
    "Прогулка",
    "Дом 1",
    "Дом 1",
    "Мост",
    "Река",
    "Озеро",
    "Горы",
    "Закат",
};

} // namespace

SampleAlbum::SampleAlbum(const AlbumSettings& settings) : settings_(settings) {
    if (settings.photoCount < 0 || settings.newerPhotos < 0)
        throw std::invalid_argument("the photo count must not be negative");
    if (settings.photosPerPage < 1)
        throw std::invalid_argument("a page holds at least one photo");
    size_ = SizeForBytes(settings.photoBytes);
    photos_.reserve(static_cast<std::size_t>(settings.photoCount) +
                    static_cast<std::size_t>(settings.newerPhotos));
    // Each photo's picture is drawn from its id, so the older ones stay as they were.
    for (int i = 0; i < settings.newerPhotos; ++i) {
        const int older = settings.photoCount + i;
        photos_.push_back(Photo{kFirstPhotoId + older, NewerTitleOf(i),
                                MakeJpeg(static_cast<unsigned>(older + 1), size_)});
    }
    for (int i = 0; i < settings.photoCount; ++i)
        photos_.push_back(
            Photo{kFirstPhotoId + i, TitleOf(i), MakeJpeg(static_cast<unsigned>(i + 1), size_)});
}

int SampleAlbum::PageCount() const {
    // Adding one less than the page size rounds up: 25 photos at 12 make 36 / 12 = 3 pages, and no
    // photos make 11 / 12 = 0.
    return (PhotoCount() + settings_.photosPerPage - 1) / settings_.photosPerPage;
}

const Photo* SampleAlbum::FindById(int id) const {
    // Ids run on from the older photos to the newer ones, which stand in front.
    const long order = static_cast<long>(id) - kFirstPhotoId;
    if (order < 0 || order >= PhotoCount())
        return nullptr;
    const long index =
        order < settings_.photoCount ? order + settings_.newerPhotos : order - settings_.photoCount;
    return &photos_[static_cast<std::size_t>(index)];
}

std::span<const Photo> SampleAlbum::Page(int page) const {
    if (page < 1 || page > PageCount())
        return {};
    // The range check above keeps `first` below the photo count, so the subtraction below cannot
    // wrap. Page 3 of 25 photos at 12 starts at 24 and holds min(12, 1) = 1.
    const std::size_t first = static_cast<std::size_t>(page - 1) * settings_.photosPerPage;
    const std::size_t count =
        std::min<std::size_t>(settings_.photosPerPage, photos_.size() - first);
    return std::span<const Photo>(photos_).subspan(first, count);
}

std::string SampleAlbum::TitleOf(int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < kTitles.size())
        return kTitles[static_cast<std::size_t>(index)];
    return "Фото " + std::to_string(index + 1);
}

std::string SampleAlbum::NewerTitleOf(int index) {
    return "Новое фото " + std::to_string(index + 1);
}

} // namespace sample
