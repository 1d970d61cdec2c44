#pragma once

#include "tools/sample-site/SampleAlbum.h"

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace sample {

/// How the sample site behaves beyond the album it serves.
struct SiteOptions {
    /// The plain album address of the current layout shows the content warning, which the
    /// acceptance address ("<album address>/warning/?accept=true") lifts.
    bool demandWarning = true;
    /// An image of the current layout is served only to a request whose Referer names the
    /// photo's own page (403 otherwise), as hosting sites guard against hot-linking.
    bool checkReferer = true;
    /// Wait this long before every answer, pages and photos alike (a distant server).
    std::chrono::milliseconds answerDelay{0};
    /// Wait this long before answering each photo request (both layouts).
    std::chrono::milliseconds photoDelay{0};
    /// The photo at this position (from 1; 0 for none) sends half its body and then stalls.
    int stallPhoto = 0;
    /// The photo at this position (from 1; 0 for none) is answered 404 Not Found.
    int missingPhoto = 0;
    /// The photo at this position (from 1; 0 for none) is answered 200 OK with no body.
    int emptyPhoto = 0;
    /// A request for the photo at this position (from 1; 0 for none) ends the whole site at
    /// once, unanswered, as a crashed server ends: later requests find nothing listening.
    int exitAtPhoto = 0;
    /// The photo at this position (from 1; 0 for none) fails its first `flakyTimes` requests:
    /// answered with `flakyStatus`, or, when that is 0, cut off halfway through its body.
    int flakyPhoto = 0;
    /// The album page of this number (from 1, as a request names it with "page" in the current
    /// layout or "pager" in the legacy one; 0 for none) fails its first `flakyTimes` requests as
    /// the flaky photo does. A request that names no page number is never taken for it.
    int flakyPage = 0;
    /// How many requests of the flaky photo, and of the flaky page, fail (each counted apart).
    int flakyTimes = 1;
    int flakyStatus = 503;
    /// When not negative, a flaky photo's or page's failed answer says "Retry-After: <seconds>".
    int retryAfter = -1;
};

/// A request as the site sees it.
struct SiteRequest {
    std::string path;                              ///< decoded path, without the query
    std::multimap<std::string, std::string> query; ///< decoded query parameters
    std::string referer;                           ///< the Referer header, or ""
};

/// The site's answer to one request.
struct SiteReply {
    int status = 200;
    std::string contentType = "text/html; charset=windows-1251";
    /// The body, unless `photo` is set.
    std::string body;
    /// A photo file to send as the body; it lives as long as the album.
    const std::string* photo = nullptr;
    /// Wait this long before answering.
    std::chrono::milliseconds delay{0};
    /// Send half of the body, then stall until the server stops or the client goes away.
    bool stallHalfway = false;
    /// Send half of the body (the photo's or `body`), then close the connection.
    bool dropHalfway = false;
    /// A Retry-After header to send, when not empty.
    std::string retryAfter;
    /// Send nothing: the site's process ends at once.
    bool exitProcess = false;

    const std::string& Body() const { return photo ? *photo : body; }
};

/// What the sample site answers, without any network: both page layouts of the sample album,
/// the content warning, photo pages and photos, an album without photos (kEmptyAlbumNumber),
/// 404 for anything else. Also "/sample/photos.txt": one line per photo of the current
/// layout, "<image address> TAB <photo page address> TAB <title>", and
/// "/sample/legacy-photos.txt", likewise for the older layout with the album page in the middle,
/// for scripts.
class SampleSite {
public:
    /// `album` must outlive the site. `base`: the site's own scheme and host.
    SampleSite(const SampleAlbum& album, std::string base, SiteOptions options);

    SiteReply Answer(const SiteRequest& request) const;

    const std::string& Base() const { return base_; }

private:
    SiteReply CurrentLayout(const SiteRequest& request) const;
    SiteReply LegacyLayout(const SiteRequest& request) const;
    SiteReply PhotoReply(const Photo& photo) const;
    /// Album page `page` as `html` gives it, or its failed answer when it is the flaky page
    /// and still has failures to give.
    SiteReply PageReply(int page, std::string html) const;
    /// Counts one request of a flaky item whose requests so far are `served`; true when this
    /// one is to fail.
    bool TakeFailure(int& served) const;
    /// The failed answer of a flaky item that is answered with a status (flakyStatus not 0).
    SiteReply FlakyStatusReply() const;

    const SampleAlbum& album_;
    std::string base_;
    SiteOptions options_;
    /// Requests of the flaky photo and of the flaky page answered so far (answers come from
    /// several threads).
    mutable std::mutex flakyMutex_;
    mutable int flakyServed_ = 0;
    mutable int flakyPageServed_ = 0;
};

} // namespace sample
