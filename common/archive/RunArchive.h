#pragma once

#include "common/archive/DownloadArchive.h"
#include "common/core/PhotoArchive.h"

#include <optional>
#include <string>

namespace ag::archive {

/// Which of a photo's addresses gives its key.
enum class KeySource {
    PhotoPage,    ///< its page (PageLayout::Photo::referer): albumgrab
    ImageAddress, ///< its image (PageLayout::Photo::address): albumgrab-legacy, which has none
};

/// An album run's archive (ag::PhotoArchive) over a store (DownloadArchive), for one layout:
/// each photo keyed as ArchiveKey::Of gives it, its album address recorded without its
/// password, its time taken from the system clock. A photo whose address gives no key is
/// never known and never recorded. The store must outlive it.
class RunArchive final : public PhotoArchive {
public:
    RunArchive(DownloadArchive& store, std::string layout, KeySource source);

    /// One look-up in the store for all the photos that have a key.
    std::vector<bool> Known(const std::vector<PageLayout::Photo>& photos) override;
    void Record(const std::string& albumText, const PageLayout::Photo& photo,
                const std::string& fileName, std::uint64_t bytes) override;

    /// The key of `photo`, or nothing when its address gives none.
    std::optional<ArchiveKey> KeyOf(const PageLayout::Photo& photo) const;

private:
    DownloadArchive& store_;
    std::string layout_;
    KeySource source_;
};

} // namespace ag::archive
