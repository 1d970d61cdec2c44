#pragma once

#include "albumgrab/HttpClient.h"
#include "albumgrab/RegexLayout.h"
#include "common/core/AlbumRun.h"
#include "common/core/JobResult.h"
#include "common/core/JobWindow.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace albumgrab {

/// One download job of the current page layout: the album run (ag::AlbumRun) on the regex
/// layout (RegexLayout) through the program's client (HttpClient). The front end, the
/// client and the matcher (PrepareMatcher) must outlive the job.
class AlbumJob {
public:
    /// `siteBase`: scheme and host (and port) on which photo and photo-page addresses are
    /// built, no trailing slash; without it, the album address's own (ag::JobSiteBase).
    AlbumJob(ag::JobInputs& inputs, ag::JobEvents& events, HttpClient& getter,
             std::optional<std::string> siteBase);
    AlbumJob(ag::JobWindow& window, HttpClient& getter, std::optional<std::string> siteBase)
        : AlbumJob(window, window, getter, std::move(siteBase)) {}

    /// Runs the whole job (ag::AlbumRun::Run). An album page without the count ends it as
    /// End::NoPhotoCount, one without a picture link as End::NoPhotoLinks: nothing downloaded,
    /// status and progress left as they were. A failure that ends it goes on as an exception:
    /// EJobInputError, before any request, for an album text that is no http or https address
    /// with a host or for an empty folder text, EFolderError (before any request) for a folder
    /// that cannot be created or written, EFCreateError when the page file cannot be made, the
    /// fetch's own failure when a page cannot be fetched, ETooLargeError when a page is larger
    /// than ag::kMaxPageBytes, EConvertError when the declared count is no number. A photo whose
    /// file cannot be made or whose request fails (an empty body and a body larger than the
    /// photo limit included: ag::PhotoFile) fails alone and leaves no file.
    /// While it runs, the front end's AbandonRequested() stops the client's request under way
    /// (HttpClient::SetAbortCheck) and a pattern scan (SetMatchStopCheck).
    ag::JobResult Run();

    /// Requests at once, 1 (the default: one after another, exactly the window's requests) to
    /// HttpClient::kMaxWidth.
    void SetWidth(int width) { run_.SetWidth(width); }

    /// The largest photo stored, in bytes (default ag::kMaxPhotoBytes): a larger one fails
    /// (ag::PhotoFile) as soon as it passes the limit.
    void SetPhotoLimit(std::uint64_t bytes) { run_.SetPhotoLimit(bytes); }

private:
    RegexLayout layout_;
    ag::AlbumRun run_;
    ag::JobInputs& inputs_;
    HttpClient& getter_;
    std::optional<std::string> siteBase_;
};

} // namespace albumgrab
