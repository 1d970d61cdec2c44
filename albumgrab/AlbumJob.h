#pragma once

#include "albumgrab/HttpClient.h"
#include "common/core/JobResult.h"
#include "common/core/JobWindow.h"
#include "common/core/PhotoFile.h"
#include "common/core/TempPageFile.h"

#include <cstdint>
#include <optional>
#include <string>

namespace albumgrab {

/// One download job of the current page layout, from the click on Download to the final
/// status: album scan, then photo download, talking to the window only through `window`.
/// The window, the client and the matcher (PrepareMatcher) must outlive the job.
class AlbumJob {
public:
    /// `siteBase`: scheme and host (and port) on which photo and photo-page addresses are
    /// built, no trailing slash; without it, the album address's own (ag::JobSiteBase).
    AlbumJob(ag::JobWindow& window, HttpClient& getter, std::optional<std::string> siteBase);

    /// Runs the whole job. Returns how it ended when it ran through or ended early (no photo
    /// count, no photo link: nothing downloaded, status and progress left as they were). A
    /// failure that ends it goes on as an exception: EJobInputError, before any request, for an
    /// album text that is no http or https address with a host or for an empty folder text,
    /// EFolderError (before any request) for a folder that cannot be created or written,
    /// EFCreateError when the page file cannot be made, the fetch's own failure when a page
    /// cannot be fetched, ETooLargeError when a page is larger than ag::kMaxPageBytes,
    /// EConvertError when the declared count is no number. A photo that fails (an empty body
    /// and a body larger than the photo limit included: ag::PhotoFile) leaves no file; the
    /// window hears of it (PhotoFailed) and the job goes on. A photo left alone by the skip
    /// option is told as PhotoSkipped; a declared count beyond ag::kMaxAlbumPhotos, as
    /// PhotosPastCeiling (the job takes the first ones, and asks for no page after the one
    /// that gave them); the photos taken beyond those the pages gave, as PhotosNotFound. In every
    /// case the Download button is idle again and the job's page file is gone when Run returns or
    /// throws.
    ag::JobResult Run();

    /// Photos fetched at once, 1 (the default: one after another, exactly the window's
    /// requests) to HttpClient::kMaxParallel. With more than one, the album pages after the
    /// first are fetched as many at a time, their links and titles joined in page order, and
    /// the photos are started in order, each still staged and stored under the same name only once
    /// complete; the status counts the photos as they finish, and a stop request starts no further
    /// photo while those in flight run to their ends.
    void SetParallelPhotos(int photos) { parallelPhotos_ = photos; }

    /// The largest photo stored, in bytes (default ag::kMaxPhotoBytes): a larger one fails
    /// (ag::PhotoFile) as soon as it passes the limit.
    void SetPhotoLimit(std::uint64_t bytes) { photoLimit_ = bytes; }

private:
    struct Album;

    /// Reads the album's first page (accepting the content warning), the declared count and
    /// the links per page. Gives how the job ends early, or nothing when it goes on.
    std::optional<ag::JobResult> ReadAlbumPage(const std::string& pagePath, Album& album);
    /// Walks the album's pages until the last or a stop request, collecting links and names up
    /// to the photos taken; every page is fetched, also once both lists are full, unless the
    /// album declares more than the job takes (no page after the one that filled them is asked
    /// for). `pageFile` is the job's page file, which holds the album's first page.
    void ScanPages(ag::TempPageFile& pageFile, Album& album);
    /// Adds the photo links and titles of one album page's `text` to `album`, up to the photos
    /// taken, and moves the progress bar one page on.
    void TakePage(const std::string& text, Album& album);
    /// ScanPages, fetching parallelPhotos_ pages at a time, each into a page file of its own;
    /// the pages of a batch are read in page order once all of them are in. At most
    /// parallelPhotos_ page files exist at once (so no more than that many times
    /// ag::kMaxPageBytes of the temporary folder is taken): `pageFile` is removed first, and
    /// each page's file is removed as soon as the page is read. No batch is fetched once the
    /// lists hold the most photos the job takes of an album that declares more.
    void ScanPagesInParallel(ag::TempPageFile& pageFile, Album& album);
    /// Stores the photos that can be paired; returns how many were stored.
    int DownloadPhotos(const Album& album);
    /// DownloadPhotos, parallelPhotos_ at a time.
    int DownloadPhotosInParallel(const Album& album);

    ag::JobWindow& window_;
    HttpClient& getter_;
    std::optional<std::string> givenSiteBase_;
    /// The site base of the running job.
    std::string siteBase_;
    int parallelPhotos_ = 1;
    std::uint64_t photoLimit_ = ag::kMaxPhotoBytes;
};

} // namespace albumgrab
