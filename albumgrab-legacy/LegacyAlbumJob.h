#pragma once

#include "albumgrab-legacy/Http10Client.h"
#include "albumgrab-legacy/LineLayout.h"
#include "common/core/AlbumRun.h"
#include "common/core/JobResult.h"
#include "common/core/JobWindow.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace legacy {

/// One download job of the older page layout: the album run (ag::AlbumRun) on the line layout
/// (LineLayout: album at SiteBase + "/album.php?id=" + number, pages by "&pager=" + N) through
/// the HTTP/1.0 component (Http10Client), one request at a time unless SetWidth
/// says otherwise.
///
/// A photo is written beside its target and renamed into place only when its answer has
/// fully arrived with a final status below 300 (after the redirects that the getter follows),
/// replacing a file of that name. Any other photo is a failed photo: nothing is stored or
/// changed, it is not counted, the front end hears of it (PhotoFailed, with the reason in
/// Russian), and the job goes on with the next one. So fails a final status of 300 or above
/// (reason the answer's status line, "404 Not Found"), a body that is empty
/// (texts::kEmptyAnswer) or larger than the photo limit (texts::PhotoTooLarge), a request that
/// stalls, trickles or loses its connection, an address that cannot be requested (an image line
/// that gives an empty address, say: texts::kEmptyAddress), and a photo file that cannot be
/// made or written. An album page whose answer has a status of 300 or above is read as a page
/// all the same (it gives no photos) and told as PageNotRead.
///
/// The front end, the getter (with its pump) and the folder must outlive Run().
class LegacyAlbumJob {
public:
    /// `siteBase`: scheme and host (and port) on which every page and photo address is built,
    /// no trailing slash; without it, the album address's own (ag::JobSiteBase).
    LegacyAlbumJob(ag::JobInputs& inputs, ag::JobEvents& events, Http10Client& getter,
                   std::optional<std::string> siteBase);
    LegacyAlbumJob(ag::JobWindow& window, Http10Client& getter, std::optional<std::string> siteBase)
        : LegacyAlbumJob(window, window, getter, std::move(siteBase)) {}

    /// Runs the whole job. Returns Done or Cancelled with the job's counts, or, for a first
    /// page without the count or with a count and no image line, End::NoPhotoCount
    /// (texts::kLegacyNoPhotoCount) or End::NoPhotoLinks (texts::kLegacyNoImageLines) with
    /// nothing downloaded. Every failure ends the job as an exception, with no further request
    /// and no final status: ag::EJobInputError, before any request, for an album text that is no
    /// http or https address with a host or for an empty folder text; ag::EFolderError, before
    /// any request, for a folder that cannot be created or written; ag::EConvertError when the
    /// count marker is followed by no digit or by more than a 32-bit number; EHttpRequestError
    /// when a page request gets no answer; ag::EFCreateError / ag::EWriteError when the page
    /// file cannot be made or written; an exception thrown by the window's or the getter's
    /// pump, unchanged. In every case the front end is idle again and the page file is
    /// gone when Run returns or throws.
    ag::JobResult Run() { return run_.Run(siteBase_); }

    /// Requests at once, each over a connection of its own: 1 (the default, one after another,
    /// every page before the photos) to Http10Client::kMaxWidth, where pages and photos
    /// share the places and a photo starts once the page that lists it has been read. Names
    /// and files are those of 1.
    void SetWidth(int width) { run_.SetWidth(width); }

    /// The largest photo stored, in bytes (default ag::kMaxPhotoBytes): a larger one is a
    /// failed photo (ag::PhotoFile) as soon as it passes the limit.
    void SetPhotoLimit(std::uint64_t bytes) { run_.SetPhotoLimit(bytes); }

private:
    LineLayout layout_;
    ag::AlbumRun run_;
    std::optional<std::string> siteBase_;
};

} // namespace legacy
