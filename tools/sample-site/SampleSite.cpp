/*
 * Turns a request into a reply in two steps: the path picks a layout, then that layout's patterns
 * pick a page, a picture or a 404. Full-size photos and numbered album pages of both layouts pass
 * through two shared reply functions, which apply the configured failures. The failure counters
 * are therefore common to both layouts; they are the only members that change between requests,
 * and a mutex guards them. Photo bytes are pointed to in the album, not copied.
 */
#include "tools/sample-site/SampleSite.h"

#include "tools/sample-site/SiteAddresses.h"
#include "tools/sample-site/SitePages.h"

#include <charconv>
#include <optional>
#include <regex>

namespace sample {

namespace {

// Accepts a number only when it fills the whole text: "12a", " 12", "+12", an empty text and
// values beyond int give nullopt, while "-1" and "007" pass.
std::optional<int> ToInt(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty())
        return std::nullopt;
    return value;
}

// A missing parameter and an empty one both give an empty string, so "?page=" counts as naming no
// page.
std::string Param(const SiteRequest& request, const std::string& name) {
    const auto it = request.query.find(name);
    return it == request.query.end() ? std::string() : it->second;
}

SiteReply Error(int status, const std::string& reason) {
    SiteReply reply;
    reply.status = status;
    reply.body = pages::ErrorPage(status, reason);
    return reply;
}

SiteReply Html(std::string body) {
    SiteReply reply;
    reply.body = std::move(body);
    return reply;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

SampleSite::SampleSite(const SampleAlbum& album, std::string base, SiteOptions options)
    : album_(album), base_(std::move(base)), options_(options) {}

SiteReply SampleSite::Answer(const SiteRequest& request) const {
    if (request.path == "/")
        return Html(pages::IndexPage(base_));
    if (request.path == "/sample/photos.txt" || request.path == "/sample/legacy-photos.txt") {
        const bool legacy = request.path == "/sample/legacy-photos.txt";
        SiteReply reply;
        reply.contentType = "text/plain; charset=utf-8";
        for (int i = 0; i < album_.PhotoCount(); ++i) {
            const Photo& photo = album_.At(i);
            reply.body += legacy ? LegacyPhotoAddress(base_, photo) + "\t" +
                                       LegacyAlbumAddress(base_) + "\t" + photo.title + "\n"
                                 : PhotoAddress(base_, photo) + "\t" +
                                       PhotoPageAddress(base_, photo) + "\t" + photo.title + "\n";
        }
        return reply;
    }
    // A loose prefix is enough here, since LegacyLayout checks the exact path: "/album.phpx" ends
    // there as a 404 and never reaches the current layout.
    if (request.path.starts_with("/album.php") || request.path.starts_with("/image.php") ||
        request.path.starts_with("/photos/"))
        return LegacyLayout(request);
    return CurrentLayout(request);
}

SiteReply SampleSite::CurrentLayout(const SiteRequest& request) const {
    // Static, so the patterns are compiled once and then shared read-only by concurrent calls.
    // regex_match needs the whole path to fit.
    static const std::regex album(R"(/users/([^/]+)/([0-9]+)/?)");
    static const std::regex accept(R"(/users/([^/]+)/([0-9]+)/+warning/?)");
    static const std::regex photoPage(R"(/users/([^/]+)/([0-9]+)/([0-9]+)/?)");
    static const std::regex image(R"(/(photo|thumb)/([^/]+)/([0-9]+)/([0-9]+)\.jpg)");

    std::smatch m;
    // User and number are compared as text, so "01001" is not the album. `withEmpty` is true for
    // the plain album address alone: the empty album has no acceptance address, photo pages or
    // images.
    auto isOurs = [&](const std::string& user, const std::string& number, bool withEmpty) {
        return user == kUser && (number == std::to_string(kAlbumNumber) ||
                                 (withEmpty && number == std::to_string(kEmptyAlbumNumber)));
    };
    if (std::regex_match(request.path, m, album) && isOurs(m[1], m[2], true)) {
        if (m[2] == std::to_string(kEmptyAlbumNumber))
            return Html(pages::EmptyAlbumPage(kEmptyAlbumNumber));
        const std::string page = Param(request, "page");
        // The warning depends on the page number being absent: "?page=1" gives the album page even
        // when demandWarning is set.
        if (page.empty()) {
            if (options_.demandWarning)
                return Html(pages::WarningPage(kAlbumNumber));
            return Html(pages::AlbumPage(album_, 1));
        }
        const std::optional<int> number = ToInt(page);
        if (!number)
            return Error(404, "Not Found");
        return PageReply(*number, pages::AlbumPage(album_, *number));
    }
    if (std::regex_match(request.path, m, accept) && isOurs(m[1], m[2], false)) {
        if (Param(request, "accept") != "true")
            return Html(pages::WarningPage(kAlbumNumber));
        return Html(pages::AlbumPage(album_, 1));
    }
    if (std::regex_match(request.path, m, photoPage) && isOurs(m[1], m[2], false)) {
        const std::optional<int> id = ToInt(m[3]);
        const Photo* photo = id ? album_.FindById(*id) : nullptr;
        if (!photo)
            return Error(404, "Not Found");
        return Html(pages::PhotoPage(*photo));
    }
    if (std::regex_match(request.path, m, image) && isOurs(m[2], m[3], false)) {
        const std::optional<int> id = ToInt(m[4]);
        const Photo* photo = id ? album_.FindById(*id) : nullptr;
        if (!photo)
            return Error(404, "Not Found");
        // A thumbnail is the full photo file, sent without the Referer check and without the delay
        // or failures that PhotoReply applies.
        if (m[1] == "thumb") {
            SiteReply reply;
            reply.contentType = "image/jpeg";
            reply.photo = &photo->jpeg;
            return reply;
        }
        // Checked before PhotoReply, so a refused request does not use up one of the flaky photo's
        // failures. Comparing just the end of the Referer leaves its scheme and host out of the
        // decision.
        if (options_.checkReferer &&
            !EndsWith(request.referer, "/users" + LinkPath(*photo) + "/?do=full_image"))
            return Error(403, "Forbidden");
        return PhotoReply(*photo);
    }
    return Error(404, "Not Found");
}

SiteReply SampleSite::LegacyLayout(const SiteRequest& request) const {
    static const std::regex image(R"(/photos/([0-9]+)/(thumbnail/)?([0-9]+)\.jpg)");
    std::smatch m;
    if (request.path == "/album.php") {
        const std::string id = Param(request, "id");
        if (id == std::to_string(kEmptyAlbumNumber))
            return Html(pages::LegacyEmptyAlbumPage(kEmptyAlbumNumber));
        if (id != std::to_string(kAlbumNumber))
            return Error(404, "Not Found");
        const std::string pager = Param(request, "pager");
        const std::optional<int> page = pager.empty() ? std::optional<int>(1) : ToInt(pager);
        if (!page)
            return Error(404, "Not Found");
        std::string html = pages::LegacyAlbumPage(album_, *page, base_);
        return pager.empty() ? Html(std::move(html)) : PageReply(*page, std::move(html));
    }
    if (request.path == "/image.php") {
        const std::optional<int> id = ToInt(Param(request, "id"));
        const Photo* photo = id ? album_.FindById(*id) : nullptr;
        if (!photo)
            return Error(404, "Not Found");
        return Html(pages::LegacyPhotoPage(*photo, base_));
    }
    if (std::regex_match(request.path, m, image) && m[1] == std::to_string(kAlbumNumber)) {
        const std::optional<int> id = ToInt(m[3]);
        const Photo* photo = id ? album_.FindById(*id) : nullptr;
        if (!photo)
            return Error(404, "Not Found");
        // The optional path part matched, so this is a thumbnail, which skips PhotoReply here too.
        // This layout does not look at the Referer for either size.
        if (m[2].matched) {
            SiteReply reply;
            reply.contentType = "image/jpeg";
            reply.photo = &photo->jpeg;
            return reply;
        }
        return PhotoReply(*photo);
    }
    return Error(404, "Not Found");
}

bool SampleSite::TakeFailure(int& served) const {
    std::lock_guard lock(flakyMutex_);
    // Reads and increments under one lock, so two threads cannot claim the same failure. With
    // flakyTimes at 2, `served` values 0 and 1 fail and 2 succeeds; the count is never reset.
    return served++ < options_.flakyTimes;
}

SiteReply SampleSite::FlakyStatusReply() const {
    SiteReply failed = Error(options_.flakyStatus, "Try Again");
    if (options_.retryAfter >= 0)
        failed.retryAfter = std::to_string(options_.retryAfter);
    return failed;
}

SiteReply SampleSite::PageReply(int page, std::string html) const {
    SiteReply reply = Html(std::move(html));
    // TakeFailure comes last because it counts: requests for other pages must not use up failures.
    // The test for page < 1 keeps a request for page 0 from matching a flakyPage of 0, which means
    // none.
    if (page < 1 || page != options_.flakyPage || !TakeFailure(flakyPageServed_))
        return reply;
    if (options_.flakyStatus != 0)
        return FlakyStatusReply();
    reply.dropHalfway = true;
    return reply;
}

SiteReply SampleSite::PhotoReply(const Photo& photo) const {
    const auto isAt = [&photo](int position) {
        return position > 0 && photo.id == kFirstPhotoId + position - 1;
    };
    // The order decides when several settings name the same photo: missing wins over empty, and
    // both return before the failure counter is touched and without photoDelay.
    if (isAt(options_.missingPhoto))
        return Error(404, "Not Found");
    if (isAt(options_.emptyPhoto)) {
        SiteReply empty;
        empty.contentType = "image/jpeg";
        return empty;
    }
    // Taken once per request and kept, because asking again would count again. With a flakyStatus
    // of 0 the failure becomes dropHalfway below.
    const bool failNow = isAt(options_.flakyPhoto) && TakeFailure(flakyServed_);
    if (failNow && options_.flakyStatus != 0)
        return FlakyStatusReply();
    SiteReply reply;
    reply.exitProcess = isAt(options_.exitAtPhoto);
    reply.contentType = "image/jpeg";
    reply.photo = &photo.jpeg;
    reply.delay = options_.photoDelay;
    reply.stallHalfway =
        options_.stallPhoto > 0 && photo.id == kFirstPhotoId + options_.stallPhoto - 1;
    reply.dropHalfway = failNow;
    return reply;
}

} // namespace sample
