#pragma once

#include "common/core/AlbumRequests.h"
#include "common/core/JobEvents.h"
#include "common/core/JobInputs.h"
#include "common/core/JobResult.h"
#include "common/core/PageLayout.h"
#include "common/core/PhotoFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ag {

class TempPageFile;

/// One download job of either program, from the click on Download to the final status, on a
/// page layout and through a program's requests:
///   1. job start (StartJob), the site base (ag::JobSiteBase), the folder made ready
///      (PrepareFolder), the job's page file;
///   2. the album's first page (the layout's ReadFirstPage): an empty album ends the job
///      there with the layout's end and text; else the photos taken (the declared count, at
///      most ag::kMaxAlbumPhotos, told as PhotosPastCeiling beyond it) and the pages that hold
///      them at the first page's count a page;
///   3. the page scan, one phase of a step per page: pages 1..n until the last, a stop request,
///      or (past the ceiling) both lists full;
///   4. the closing of the scan: the photos taken beyond those found told (PhotosNotFound,
///      unless stopped), the count cut to the pairs found, the page file removed;
///   5. the photo download, one phase of a step per photo: each photo into folder text (read
///      anew) + name + ag::kPhotoExtension, staged (ag::PhotoFile), left alone when the skip
///      option is on and the file is there, told as PhotoFailed when it fails alone;
///   6. the final status ("Готово..." or, after a stop request, "Отменено...") and one pump.
/// One at a time (width 1) every page and photo comes after its status text and a pump. With a
/// width of N the pages are fetched N at a time, each into a page file of its own removed as
/// soon as read, and read in page order after their status text and a pump; the photos run N at
/// a time, each told by a status that counts the photos finished, and a stop request starts no
/// further one while those under way finish.
///
/// The inputs, events, layout and requests must outlive Run().
class AlbumRun {
public:
    AlbumRun(JobInputs& inputs, JobEvents& events, PageLayout& layout, AlbumRequests& requests);

    /// Requests at once, 1 (the default) to the requests' MaxWidth().
    void SetWidth(int width);
    /// The largest photo stored, in bytes (default ag::kMaxPhotoBytes).
    void SetPhotoLimit(std::uint64_t bytes) { photoLimit_ = bytes; }

    /// Runs the whole job on `siteBase` (scheme, host and port, no trailing slash), else on the
    /// album address's own. Returns how it ended, with its counts. A failure that ends it goes on
    /// as an exception; in every case the front end has been told the job no longer runs and no
    /// page file is left when Run returns or throws.
    JobResult Run(const std::optional<std::string>& siteBase);

private:
    struct Album;

    /// Fetches `address` into the page file at `path`, bounded by ag::kMaxPageBytes.
    void FetchPage(const std::string& address, const std::string& path);
    /// Step 3. `pageFile` holds the first page; with a width above 1 it goes first.
    void ScanPages(Album& album, std::unique_ptr<TempPageFile>& pageFile);
    /// Step 5; counts into `result`.
    void DownloadPhotos(const Album& album, JobResult& result);
    void PhotoFailed(JobResult& result, int number, const std::string& fileName,
                     const std::string& reason, const std::string& address,
                     const std::string& lastAddress);

    JobInputs& inputs_;
    JobEvents& events_;
    PageLayout& layout_;
    AlbumRequests& requests_;
    int width_ = 1;
    std::uint64_t photoLimit_ = kMaxPhotoBytes;
};

} // namespace ag
