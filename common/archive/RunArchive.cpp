/*
 * Translates between a run's photos and a store's keys: look-ups and records both derive the key
 * through KeyOf, so that what Record writes under a key, a later Known asks for under the same
 * one.
 */
#include "common/archive/RunArchive.h"

#include "common/core/AddressPassword.h"

#include <chrono>
#include <utility>

namespace ag::archive {

RunArchive::RunArchive(DownloadArchive& store, std::string layout, KeySource source)
    : store_(store), layout_(std::move(layout)), source_(source) {}

std::optional<ArchiveKey> RunArchive::KeyOf(const PageLayout::Photo& photo) const {
    return ArchiveKey::Of(layout_, source_ == KeySource::PhotoPage ? photo.referer : photo.address);
}

std::vector<bool> RunArchive::Known(const std::vector<PageLayout::Photo>& photos) {
    std::vector<ArchiveKey> keys;
    // Maps each key back to its photo: with photos 0 and 2 keyed, keyed is {0, 2}, and answers
    // {false, true} set known[2] alone.
    std::vector<std::size_t> keyed;
    for (std::size_t i = 0; i < photos.size(); ++i) {
        if (std::optional<ArchiveKey> key = KeyOf(photos[i])) {
            keys.push_back(std::move(*key));
            keyed.push_back(i);
        }
    }
    std::vector<bool> known(photos.size(), false);
    if (keys.empty())
        return known;
    const std::vector<bool> found = store_.Contains(keys);
    // The second bound keeps a shorter answer from being read past its end; photos without one
    // stay unknown.
    for (std::size_t k = 0; k < keyed.size() && k < found.size(); ++k)
        known[keyed[k]] = found[k];
    return known;
}

void RunArchive::Record(const std::string& albumText, const PageLayout::Photo& photo,
                        const std::string& fileName, std::uint64_t bytes) {
    std::optional<ArchiveKey> key = KeyOf(photo);
    if (!key)
        return;
    store_.Record(ArchiveRecord{std::move(*key), WithoutPassword(albumText), fileName, bytes,
                                std::chrono::system_clock::now()});
}

} // namespace ag::archive
