#pragma once

#include "common/core/JobResult.h"

#include <functional>
#include <optional>
#include <string>

namespace ag {

/// How one program's album pages are laid out and read: where the album's first page and
/// page n are, what the first page declares, which photos a page lists and how each photo is
/// addressed and named. The album run (AlbumRun) drives it and makes every request; the layout
/// keeps the photos found in one job, links and names paired by position alone.
class PageLayout {
public:
    /// What the album's first page gives.
    struct FirstPage {
        /// The photo count the page declares.
        int declared = 0;
        /// The photos listed on one page (the first page's).
        int photosPerPage = 0;
        /// Set when the album ends here with nothing downloaded (NoPhotoCount, NoPhotoLinks).
        std::optional<JobResult::End> emptyEnd;
        /// With emptyEnd, the program's own text for it.
        std::string emptyText;
    };

    /// One photo of the album.
    struct Photo {
        std::string address;
        /// The page sent as the photo's referring page; empty for none.
        std::string referer;
        /// The file's name in the folder, without its extension.
        std::string fileName;
        /// The title the name was made from, as the page has it (Windows-1251 bytes).
        std::string title;
    };

    /// Fetches an address into the job's page file; gives that file's path. Throws what ends
    /// the job (the request's failure, a page past ag::kMaxPageBytes).
    using FetchPage = std::function<const std::string&(const std::string& address)>;

    virtual ~PageLayout() = default;

    /// A job begins, before its first request: `albumText` is the album address as the job
    /// read it at its start, `siteBase` the site the job works on (no trailing slash). Drops
    /// the photos of an earlier job.
    virtual void Start(const std::string& albumText, const std::string& siteBase) = 0;
    /// Fetches the album's first page (once or more, by `fetch`) and reads it. Throws what ends
    /// the job (a declared count that is no number, say).
    virtual FirstPage ReadFirstPage(const FetchPage& fetch) = 0;
    /// The address of album page `page` (from 1).
    virtual std::string PageAddress(int page) const = 0;
    /// Reads the page file at `path` and adds the photos the page lists, keeping no more links
    /// and no more names than `taken` in all.
    virtual void TakePage(const std::string& path, int taken) = 0;
    /// The photos that have both a link and a name so far; a photo's name depends only on the
    /// names before it, so photos below this count keep their names.
    virtual int PhotosFound() const = 0;
    /// Photo `index` (from 0), below PhotosFound().
    virtual Photo PhotoAt(int index) const = 0;
};

} // namespace ag
