#pragma once

#include "albumgrab-legacy/Http10Client.h"
#include "common/core/Exceptions.h"
#include "common/core/JobResult.h"
#include "common/core/JobWindow.h"
#include "common/core/PhotoFile.h"

#include <cstdint>
#include <optional>
#include <string>

namespace legacy {

/// One download job of the older page layout (album at SiteBase + "/album.php?id=" + number,
/// pages by "&pager=" + N), from the click on Download to the final status, talking to the
/// window only through `window` and to the site only through `getter`:
///   1. job start (progress 0, "getting album information", one pump, flag cleared, the
///      button turned into Cancel); the folder made ready (ag::PrepareFolder: created
///      with its parents, a leading "~/" expanded, ending in "/");
///   2. the album number: the digits right after the first "id=" of the album text, read
///      once; empty when there are none or the text has no "id=";
///   3. the first page (no "&pager="): the declared photo count and the image lines on it
///      give the number of pages; then pages 1..N, each after its status text and a pump,
///      scanned line by line for photo addresses and titles, until the last page or a stop
///      request. Every page is fetched, but no more addresses and titles are kept than the
///      photos taken: the declared count, at most ag::kMaxAlbumPhotos. A declared count past
///      that ceiling is told as PhotosPastCeiling, the page count follows from the photos
///      taken, and no page after the one that filled both lists is asked for;
///   4. every photo whose address and title could be paired, each after its status text and
///      a pump, until the last photo or a stop request, into folder text (read anew) +
///      file name + ".jpg". The file name
///      is the title made a bare file name and then unique within the album by albumgrab's
///      rule (ag::UniqueFileNames: letter case ignored, the first photo of a title keeps it
///      as it stands, a later one is numbered: "Sea", "Sea1", "Sea2"), so that no photo of
///      the album replaces another;
///   5. the final status "Готово. Скачано N изображений" or, after a stop request,
///      "Отменено! Скачано N изображений", and one pump.
/// Pages go through a private temporary page file, removed at every end of the job.
///
/// A photo is written beside its target and renamed into place only when its answer has
/// fully arrived with a final status below 300 (after the redirects that the getter follows),
/// replacing a file of that name. A photo whose final status is 300 or above (an error, or a
/// redirect that the getter does not follow, such as 304) is a failed photo: nothing is stored
/// or changed, it is not counted, the window hears of it (PhotoFailed, reason "HTTP <status>"),
/// and the job goes on with the next one. So is a photo whose body is empty (reason
/// texts::kEmptyAnswer) or larger than the photo limit (texts::PhotoTooLarge). A page's body is
/// read whatever its status. An image line that gives an empty address (no source marker, no
/// closing quote, or "/thumbnail" alone) is requested like any other, and the component's refusal
/// of the empty address ends the job; the photos before it stay stored. The photos taken beyond
/// those the pages gave are told as PhotosNotFound.
///
/// The window, the getter (with its pump) and the folder must outlive Run().
class LegacyAlbumJob {
public:
    /// `siteBase`: scheme and host (and port) on which every page and photo address is built,
    /// no trailing slash; without it, the album address's own (ag::JobSiteBase).
    LegacyAlbumJob(ag::JobWindow& window, Http10Client& getter,
                   std::optional<std::string> siteBase);

    /// Runs the whole job. Returns Done or Cancelled and the number of photos stored. Every
    /// failure ends the job as an exception, with no further request and no final status:
    /// ag::EJobInputError, before any request, for an album text that is no http or https
    /// address with a host or for an empty folder text; ag::EFolderError, before any request, for
    /// a folder that cannot be created or written; ag::EEmptyAlbum for a first page without
    /// the count (texts::kLegacyNoPhotoCount) or without image lines
    /// (texts::kLegacyNoImageLines); ag::EConvertError when the count marker is followed
    /// by no digit or by more than a 32-bit number; EHttpRequestError when a page or photo
    /// request gets no answer or its address is empty (a photo already at the target stays as
    /// it was); ag::EFCreateError / ag::EWriteError when the page file or a photo file cannot
    /// be made or written; an exception thrown by the window's or the getter's pump, unchanged.
    /// In every case the Download button is idle again and the page file is gone when Run
    /// returns or throws.
    ag::JobResult Run();

    /// The largest photo stored, in bytes (default ag::kMaxPhotoBytes): a larger one is a
    /// failed photo (ag::PhotoFile) as soon as it passes the limit.
    void SetPhotoLimit(std::uint64_t bytes) { photoLimit_ = bytes; }

private:
    /// Fetches one photo into `target`; true when it was stored, else false with the reason
    /// in `failure` ("HTTP 404").
    bool DownloadPhoto(const std::string& address, const std::string& target, std::string& failure);

    ag::JobWindow& window_;
    Http10Client& getter_;
    std::optional<std::string> givenSiteBase_;
    std::uint64_t photoLimit_ = ag::kMaxPhotoBytes;
};

} // namespace legacy
