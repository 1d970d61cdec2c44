#pragma once

#include "common/core/PageLayout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ag {

/// What an album run asks of a download archive: which photos an earlier run has already
/// stored (the run neither requests nor writes those), and the record of each photo whose
/// file is complete in the folder. A job that only lists its photos looks up and records
/// nothing else. What it throws ends the job (a busy or failed archive, EInterrupted while it
/// waits).
class PhotoArchive {
public:
    virtual ~PhotoArchive() = default;

    /// For each of `photos` (the photos an album page added, in album order), whether the
    /// archive knows it. Asked once a page, before any of its photos starts.
    virtual std::vector<bool> Known(const std::vector<PageLayout::Photo>& photos) = 0;

    /// Records `photo` of the album at `albumText` (as the job read it), whose file
    /// `fileName` (with its extension) of `bytes` bytes is now in place in the folder: stored
    /// by the run, or left alone because it was there.
    virtual void Record(const std::string& albumText, const PageLayout::Photo& photo,
                        const std::string& fileName, std::uint64_t bytes) = 0;
};

} // namespace ag
