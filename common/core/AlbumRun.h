#pragma once

#include "common/core/AlbumRequests.h"
#include "common/core/JobEvents.h"
#include "common/core/JobInputs.h"
#include "common/core/JobResult.h"
#include "common/core/PageLayout.h"
#include "common/core/PhotoFile.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ag {

/// One download job of either program, from the click on Download to the final status, on a
/// page layout and through a program's requests:
///   1. job start (StartJob), the site base (ag::JobSiteBase), the folder made ready
///      (PrepareFolder), the job's page file;
///   2. the album's first page (the layout's ReadFirstPage): an empty album ends the job
///      there with the layout's end and text (and JobResult::firstPageStatus); else the photos
///      taken (the declared count, at most ag::kMaxAlbumPhotos, told as PhotosPastCeiling
///      beyond it) and the pages that hold them at the first page's count a page;
///   3. the page scan, a phase of one step per page: pages 1..n read in order until the last, a
///      stop request, or (past the ceiling) both lists full; a page read although its answer
///      gives none (AlbumRequests::Request::errorStatus) is told as PageNotRead, and so is the
///      first page before the scan;
///   4. the closing of the scan: the photos taken beyond those found told (PhotosNotFound,
///      unless stopped), the count cut to the pairs found, the page file removed;
///   5. the photo download, a phase of one step per photo: each photo into folder text (read
///      anew) + name + ag::kPhotoExtension, staged (ag::PhotoFile), left alone when the skip
///      option is on and the file is there, told as PhotoFailed when it fails alone; a job
///      that only lists its photos (JobInputs::ListOnly) tells each as PhotoListed instead,
///      and as PhotoFailed too when its address cannot be requested (AlbumRequests::Refusal),
///      requests none and makes no folder in step 1;
///   6. the final status ("Готово..." or, after a stop request, "Отменено..."; for a listing
///      texts::ListedStatus) and one pump.
/// Width 1 (the window's way): every page, then every photo, one at a time, each request after
/// its status text and a pump; the pages go through the job's one page file.
/// Width N: pages and photos share N places, pages first: a photo starts as soon as the page
/// that lists it has been read, while later pages are still under way. Each page has a page
/// file of its own, removed as soon as it is read, and no more than N page files exist at once;
/// pages are read in page order, each after its status text and a pump, so names are those of
/// width 1. A photo is stored (or told as failed) only once every page asked for before it
/// started has been read, so a page that fails ends the job with no photo stored, as at width
/// 1. The status counts the photos as they finish, against the photos taken (the declared
/// count, at most the ceiling) from the first to the last. A stop request starts no further page or
/// photo, and those under way finish.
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
    /// as an exception: the layout's, or that of a page's request or file (the first page in
    /// order whose request failed), or one that the requests say ends the job. In every case the
    /// front end has been told the job no longer runs, no page file and no staged photo is left
    /// when Run returns or throws.
    JobResult Run(const std::optional<std::string>& siteBase);

private:
    /// Fetches `address` into the page file at `path`, bounded by ag::kMaxPageBytes; an answer
    /// read although it gives no page sets `errorStatus` (AlbumRequests::Request).
    void FetchPage(const std::string& address, const std::string& path, std::string& errorStatus);

    JobInputs& inputs_;
    JobEvents& events_;
    PageLayout& layout_;
    AlbumRequests& requests_;
    int width_ = 1;
    std::uint64_t photoLimit_ = kMaxPhotoBytes;
};

} // namespace ag
