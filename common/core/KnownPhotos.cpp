/*
 * Keeps one flag per photo in album order, and a count of photos needing no fetch that carries
 * over from page to page.
 */
#include "common/core/KnownPhotos.h"

namespace ag {

KnownPhotos::KnownPhotos(PhotoArchive* archive, int abortAfter)
    : archive_(archive), abortAfter_(abortAfter) {}

void KnownPhotos::LookUp(const std::vector<PageLayout::Photo>& photos,
                         const std::function<bool(const PageLayout::Photo&)>& fileThere) {
    if (photos.empty())
        return;
    std::vector<bool> known =
        archive_ ? archive_->Known(photos) : std::vector<bool>(photos.size(), false);
    // A shorter answer leaves the remaining photos unknown.
    known.resize(photos.size(), false);
    for (std::size_t i = 0; i < photos.size(); ++i) {
        known_.push_back(known[i]);
        if (abortAfter_ == 0 || stopAt_ != 0)
            continue;
        // With abortAfter_ 3, three such photos give 1, 2, 3 and stop; one to fetch resets to 0.
        inARow_ = known[i] || fileThere(photos[i]) ? inARow_ + 1 : 0;
        if (inARow_ >= abortAfter_)
            stopAt_ = Taken();
    }
}

bool KnownPhotos::Known(int index) const {
    return index >= 0 && index < Taken() && known_[static_cast<std::size_t>(index)];
}

} // namespace ag
