#pragma once

#include "common/core/AlbumRequests.h"
#include "common/core/BoundedSink.h"
#include "common/core/FileSink.h"
#include "common/core/JobEvents.h"
#include "common/core/JobInputs.h"
#include "common/core/JobResult.h"
#include "common/core/KnownPhotos.h"
#include "common/core/PageLayout.h"
#include "common/core/PhotoArchive.h"
#include "common/core/PhotoFile.h"
#include "common/core/PhotoRange.h"
#include "common/core/TempPageFile.h"

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ag {

/// One album page on its way into its page file: the file at `path` opened in create mode
/// (EFCreateError when it cannot be, and no request is made then), written through a bound of
/// kMaxPageBytes: a larger page fails with ETooLargeError naming its address as soon as it
/// passes the bound, so no more than that is ever written or read back.
class PageRequest {
public:
    PageRequest(const std::string& address, const std::string& path);
    PageRequest(const PageRequest&) = delete;
    PageRequest& operator=(const PageRequest&) = delete;

    /// The request to give AlbumRequests::FetchMany; it refers to this object.
    AlbumRequests::Request Request();
    /// Closes the page file, once the request has ended.
    void Close() { file_.Close(); }
    const std::string& Address() const { return address_; }
    /// The status of an answer read although it gives no page (AlbumRequests::Request::
    /// errorStatus); empty when it gave a page.
    const std::string& ErrorStatus() const { return errorStatus_; }

private:
    std::string address_;
    FileSink file_;
    BoundedSink bounded_;
    std::string errorStatus_;
};

/// The page fetch of both programs: the page at `address` fetched alone through `requests` into
/// the page file at `path` (as PageRequest), the file closed in every case. Returns the status
/// of an answer read although it gives no page, empty when it gave one. Whatever the request
/// throws goes on unchanged.
std::string FetchPage(AlbumRequests& requests, const std::string& address, const std::string& path);

/// One download job of either program, from the click on Download to the final status, on a
/// page layout and through a program's requests:
///   1. job start (StartJob), the site base (ag::JobSiteBase), the folder made ready
///      (PrepareFolder), the job's first page file;
///   2. the album's first page (the layout's ReadFirstPage): an empty album ends the job
///      there with the layout's end and text (and JobResult::firstPageStatus); else the count
///      declared (told as PhotosDeclared), the photos taken (the declared count, at most
///      ag::kMaxAlbumPhotos, told as PhotosPastCeiling beyond it) and the pages that hold them
///      at the first page's count a page;
///   3. the page scan, a phase of one step per page: pages 1..n read in order until the last, a
///      stop request, (past the ceiling) both lists full, or the photo where the abort count
///      stops (SetAbortAfter); a page read although its answer gives none
///      (AlbumRequests::Request::errorStatus) is told as PageNotRead, and so is the first page
///      before the scan; the photos a page adds are looked up in the archive at once, in one
///      call (KnownPhotos), before any of them starts;
///   4. the closing of the scan: the photos taken beyond those found told (PhotosNotFound,
///      unless stopped), the count cut to the pairs found (to the photo where the abort count
///      stops, the photos after it neither told nor counted as lost), the page files removed;
///   5. the photo download, a phase of one step per photo: each photo told as PhotoFound
///      (ag::PhotoFacts) as it is handed out, in album order, then into folder text (read
///      anew) + name + ag::kPhotoExtension, staged (ag::PhotoFile), left alone when the skip
///      option is on and the file is there, told as PhotoKnown and left alone when the archive
///      knows it, told as PhotoFailed when it fails alone; one outside the range (SetRange) is
///      told as PhotoOutsideRange and nothing more; a photo stored or skipped is recorded in
///      the archive once its file is in place; a job
///      that only lists its photos (JobInputs::ListOnly) tells each as PhotoListed instead,
///      and as PhotoFailed too when its address cannot be requested (AlbumRequests::Refusal),
///      requests none, records none and makes no folder in step 1 (a known photo is told as
///      PhotoKnown before its PhotoListed);
///   6. the final status ("Готово..." or, after a stop request, "Отменено..."; for a listing
///      texts::ListedStatus) and one pump.
/// Steps 3 to 5 are one stream of requests at the run's width: pages and photos share `width`
/// places, pages first; a photo starts as soon as the page that lists it has been read, while
/// later pages are still under way. A page goes into a page file that no page under way holds:
/// one left by a page already read, else a file of its own, so no more than `width` page files
/// exist at once (at width 1 every page goes through the first page's); pages are read in page
/// order, so names do not depend on the width. A photo is stored (or told as failed) only once
/// every page asked for before it started has been read, so a page that fails ends the job with no
/// photo stored. A stop request starts no further page or photo, and those under way finish. The
/// width sets when the status line moves: at width 1 (the window's order) before each request, with
/// a pump ("page i of n" against the pages, "photo i of n" against the photos found); above 1 as
/// each page is read and each photo finishes, with a pump at each of them and before each request
/// (the photos counted against the photos taken, from the first to the last).
///
/// The inputs, events, layout and requests must outlive Run().
class AlbumRun {
public:
    AlbumRun(JobInputs& inputs, JobEvents& events, PageLayout& layout, AlbumRequests& requests);

    /// Requests at once, 1 (the default) to the requests' MaxWidth().
    void SetWidth(int width);
    /// The largest photo stored, in bytes (default ag::kMaxPhotoBytes).
    void SetPhotoLimit(std::uint64_t bytes) { photoLimit_ = bytes; }
    /// The photos taken, by number (default every photo). A photo outside it is told as
    /// PhotoOutsideRange and counted in JobResult::outsideRange: it is not requested, not listed
    /// and not lost (neither among the photos not found nor among those past the ceiling). For
    /// a range that ends before the album's photos do, no page after the one that gives the
    /// range's last photo is asked for: the pages up to the one that should hold it at the
    /// first page's count a page may be under way at once, each later one (when pages hold
    /// fewer) only once those before it are read.
    void SetRange(PhotoRange range) { range_ = std::move(range); }
    /// The download archive of the photos stored so far (nullptr, the default: none); it must
    /// outlive Run(). What it throws ends the job.
    void SetArchive(PhotoArchive* archive) { archive_ = archive; }
    /// Stops at the `photos`-th photo in a row that needs no fetch (known to the archive, or
    /// skipped because its file is there): no later page is asked for and no later photo
    /// started (KnownPhotos::StopAt); 0, the default, for never.
    void SetAbortAfter(int photos) { abortAfter_ = photos; }

    /// Runs the whole job on `siteBase` (scheme, host and port, no trailing slash), else on the
    /// album address's own. Returns how it ended, with its counts. A failure that ends it goes on
    /// as an exception: the layout's, or that of a page's request or file (the first page in
    /// order whose request failed), or one that the requests say ends the job. In every case the
    /// front end has been told the job no longer runs, no page file and no staged photo is left
    /// when Run returns or throws. While it runs, the inputs' AbandonRequested() stops the
    /// request under way (AlbumRequests::SetAbortCheck), which then ends with EInterrupted.
    JobResult Run(const std::optional<std::string>& siteBase);

private:
    /// A page asked for and not yet read.
    struct Page {
        std::unique_ptr<TempPageFile> file;
        std::unique_ptr<PageRequest> request;
        bool arrived = false;
        std::exception_ptr failure;
    };
    /// A photo started and not yet stored or told as failed.
    struct Photo {
        int number = 0;
        std::string fileName;
        std::string address;
        std::string lastAddress;
        std::unique_ptr<PhotoFile> file;
        /// The pages asked for when it started: it is settled once they have all been read.
        int pagesNeeded = 0;
        std::exception_ptr failure;
        /// The photo as the layout gives it, for its record in the archive.
        PageLayout::Photo source;
    };
    /// Where the run stands in steps 3 to 5; one job's worth.
    struct Stream {
        int declared = 0;
        /// The photos the job takes: the declared count, at most kMaxAlbumPhotos.
        int taken = 0;
        int pageCount = 0;
        /// The range's last photo of those taken (taken when the range reaches it), and the
        /// page that should hold it at the first page's count a page.
        int lastWanted = 0;
        int lastWantedPage = 0;
        bool scanOpen = true;
        int nextPage = 1;
        int pagesRead = 0;
        /// The photos that can be fetched, once the scan is closed.
        int photoCount = 0;
        int handedOut = 0;
        int finished = 0;
        /// The pages asked for and not yet read, by number.
        std::map<int, Page> pages;
        /// The requests under way, by index: a page's number or a photo.
        std::map<int, int> pageOfRequest;
        std::map<int, Photo> photoOfRequest;
        int requestCount = 0;
        /// Photos that have arrived and wait for their pages to be read.
        std::vector<Photo> arrived;
        /// Page files of pages read (the first page's among them), for the next pages.
        std::vector<std::unique_ptr<TempPageFile>> spareFiles;
        /// The album address as the job read it at its start, for the archive's records.
        std::string albumText;
        /// The photos looked up so far, and where the abort count stops.
        KnownPhotos known;
    };

    /// Steps 1 to 6 into result_.
    void RunStream(const std::optional<std::string>& siteBase);
    /// Steps 1 and 2; false when the album is empty and `result` says how it ended.
    bool ReadFirstPage(const std::optional<std::string>& siteBase, JobResult& result);
    std::optional<AlbumRequests::Request> Next();
    std::optional<AlbumRequests::Request> NextPage();
    std::optional<AlbumRequests::Request> NextPhoto();
    void Done(int index, std::exception_ptr failure);
    /// Reads the pages that have arrived, in page order, up to the first still under way.
    void ReadPagesInOrder();
    /// Looks up the photos that the last page read added (KnownPhotos::LookUp).
    void LookUpNewPhotos();
    /// Records `photo`, whose file `fileName` of `bytes` bytes is in place, in the archive.
    void Record(const PageLayout::Photo& photo, const std::string& fileName, std::uint64_t bytes);
    /// Stores or tells as failed the photos that have arrived and whose pages are all read.
    void SettlePhotos();
    void Settle(Photo& photo);
    /// Whether another page is to be asked for.
    bool PagesLeft() const;
    /// Step 4, once no page is left or under way.
    void CloseScan();
    /// The photos that may start now.
    int PhotosReady() const;
    void PhotoFailed(int number, const std::string& fileName, const std::string& reason,
                     const std::string& address, const std::string& lastAddress);
    /// A photo stored, skipped or failed.
    void Finish();
    /// The status line's `text` and a pump, when `beforeRequest` says the run stands where the
    /// status moves (statusBeforeRequest_). A null `text` pumps only.
    void Pace(bool beforeRequest, const std::string* text);
    /// The status line's `text` alone, at the same moments as Pace.
    void Tell(bool beforeRequest, const std::string& text);

    JobInputs& inputs_;
    JobEvents& events_;
    PageLayout& layout_;
    AlbumRequests& requests_;
    /// Photos under way or waiting for their pages, at most, for each place of the width: a
    /// photo that waits for a slow page holds its staged file, so their number is bounded.
    static constexpr int kPhotosPerPlace = 2;

    int width_ = 1;
    /// When the status line moves: before each request (the window's order, at width 1), else
    /// as each page is read and each photo finishes.
    bool statusBeforeRequest_ = true;
    std::uint64_t photoLimit_ = kMaxPhotoBytes;
    PhotoRange range_;
    PhotoArchive* archive_ = nullptr;
    int abortAfter_ = 0;
    /// The job's tallies, filled here only.
    JobResult result_;
    Stream stream_;
};

/// The steps that open every download job, in order: progress 0, the "getting album
/// information" status, one pump (a click queued before the job still runs the Download
/// handler there), then the job running (the front end clears its stop flag).
void StartJob(JobInputs& inputs, JobEvents& events);

/// Makes the folder text a folder that is really there, before the job's first request: a
/// leading "~/" becomes the home folder and the text ends in the path delimiter (the user sees
/// both changes in the edit); the folder is created with every missing parent. Throws
/// EJobInputError for an empty folder text, EFolderError naming the folder when it cannot be
/// created or written.
void PrepareFolder(JobInputs& inputs);

/// Tells the front end that the job no longer runs when it goes out of scope, so that every
/// end of a job, an early end or a failure included, leaves the front end idle.
class IdleOnExit {
public:
    explicit IdleOnExit(JobEvents& events) : events_(events) {}
    ~IdleOnExit() { events_.RunningChanged(false); }
    IdleOnExit(const IdleOnExit&) = delete;
    IdleOnExit& operator=(const IdleOnExit&) = delete;

private:
    JobEvents& events_;
};

} // namespace ag
