#pragma once

#include "common/core/PageLayout.h"
#include "common/core/PhotoArchive.h"

#include <functional>
#include <vector>

namespace ag {

/// What an album run knows of its photos before it hands them out: which ones a download
/// archive holds, and the photo at which a run with an abort count (-A N) stops: the N-th in a
/// row, in album order, that needs no fetch (known to the archive, or with its file already
/// there). Photos come to it a page at a time, in album order, each page once it has been read.
class KnownPhotos {
public:
    /// `archive` (nullptr: none) must outlive it; `abortAfter` 0 for no stop.
    KnownPhotos() = default;
    KnownPhotos(PhotoArchive* archive, int abortAfter);

    /// Whether LookUp does anything: an archive or an abort count is set.
    bool Active() const { return archive_ != nullptr || abortAfter_ > 0; }

    /// Takes the photos that a page added (the next ones in album order): one look-up in the
    /// archive for all of them, then the row counted, `fileThere` telling of a photo not known
    /// whether its file is already there (asked only while no stop is found). What the archive
    /// throws goes on unchanged, the photos not taken.
    void LookUp(const std::vector<PageLayout::Photo>& photos,
                const std::function<bool(const PageLayout::Photo&)>& fileThere);

    /// Photos taken by LookUp so far.
    int Taken() const { return static_cast<int>(known_.size()); }
    /// Whether the archive holds photo `index` (from 0); false for one not taken.
    bool Known(int index) const;
    /// The number (from 1) of the photo at which the run stops, the last one it looks at; 0
    /// while none has been found.
    int StopAt() const { return stopAt_; }

private:
    PhotoArchive* archive_ = nullptr;
    int abortAfter_ = 0;
    std::vector<bool> known_;
    int inARow_ = 0;
    int stopAt_ = 0;
};

} // namespace ag
