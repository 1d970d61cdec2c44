#include "common/core/AlbumRun.h"

#include "common/core/AlbumLimit.h"
#include "common/core/BoundedPageFetch.h"
#include "common/core/BoundedSink.h"
#include "common/core/Convert.h"
#include "common/core/FileNameRules.h"
#include "common/core/FileSink.h"
#include "common/core/FileSystem.h"
#include "common/core/JobProtocol.h"
#include "common/core/JobTexts.h"
#include "common/core/PageLimit.h"
#include "common/core/SiteBase.h"
#include "common/core/TempPageFile.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace ag {

/// What the run learns of the album beyond the layout's lists.
struct AlbumRun::Album {
    int declared = 0;
    /// The photos the job takes: the declared count, at most kMaxAlbumPhotos.
    int taken = 0;
    int pageCount = 0;
    /// The photos that can be fetched, once the scan has ended.
    int photoCount = 0;
};

AlbumRun::AlbumRun(JobInputs& inputs, JobEvents& events, PageLayout& layout,
                   AlbumRequests& requests)
    : inputs_(inputs), events_(events), layout_(layout), requests_(requests) {}

void AlbumRun::SetWidth(int width) {
    width_ = std::clamp(width, 1, requests_.MaxWidth());
}

JobResult AlbumRun::Run(const std::optional<std::string>& siteBase) {
    const IdleOnExit idle(events_);
    StartJob(inputs_, events_);
    const std::string albumText = inputs_.AlbumText();
    const std::string jobSiteBase = JobSiteBase(siteBase, albumText);
    PrepareFolder(inputs_);
    layout_.Start(albumText, jobSiteBase);
    auto pageFile = std::make_unique<TempPageFile>();

    JobResult result;
    const PageLayout::FirstPage first =
        layout_.ReadFirstPage([&](const std::string& address) -> const std::string& {
            FetchPage(address, pageFile->Path());
            return pageFile->Path();
        });
    if (first.emptyEnd) {
        result.end = *first.emptyEnd;
        result.message = first.emptyText;
        return result;
    }
    Album album;
    album.declared = first.declared;
    album.taken = std::clamp(first.declared, 0, kMaxAlbumPhotos);
    if (album.declared > album.taken) {
        events_.PhotosPastCeiling(album.declared, album.taken);
        result.pastCeiling = album.declared - album.taken;
    }
    album.pageCount = album.taken == 0
                          ? 0
                          : static_cast<int>((std::int64_t{album.taken} + first.photosPerPage - 1) /
                                             first.photosPerPage);
    ScanPages(album, pageFile);

    const int found = layout_.PhotosFound();
    if (found < album.taken && !inputs_.CancelRequested()) {
        events_.PhotosNotFound(album.taken, found);
        result.notFound = album.taken - found;
    }
    // Only photos that have a link and a name can be fetched; the layout kept no more than the
    // photos taken of either.
    album.photoCount = std::min(album.taken, found);
    pageFile.reset();

    DownloadPhotos(album, result);

    const bool cancelled = inputs_.CancelRequested();
    events_.StatusChanged(texts::FinalStatus(cancelled, result.downloaded));
    inputs_.ProcessMessages();
    result.end = cancelled ? JobResult::End::Cancelled : JobResult::End::Done;
    return result;
}

void AlbumRun::FetchPage(const std::string& address, const std::string& path) {
    FetchBoundedPage(address, path, [&](ByteSink& sink) {
        bool given = false;
        std::exception_ptr failure;
        requests_.FetchMany(
            1,
            [&]() -> std::optional<AlbumRequests::Request> {
                if (std::exchange(given, true))
                    return std::nullopt;
                return AlbumRequests::Request{AlbumRequests::Kind::Page, address, {}, &sink};
            },
            [&](int, std::exception_ptr pageFailure) { failure = pageFailure; });
        if (failure)
            std::rethrow_exception(failure);
    });
}

void AlbumRun::ScanPages(Album& album, std::unique_ptr<TempPageFile>& pageFile) {
    // One at a time every page goes through the job's page file; N at a time each has its own,
    // so that no more than N exist at once.
    if (width_ > 1)
        pageFile.reset();
    events_.PhaseStarted(album.pageCount);
    // Once the lists hold the most photos the job takes of an album that declares more, no
    // later page can add to them, and none is asked for.
    const auto fullPastCeiling = [&] {
        return album.declared > album.taken && layout_.PhotosFound() >= album.taken;
    };
    for (int first = 1;
         first <= album.pageCount && !inputs_.CancelRequested() && !fullPastCeiling();
         first += width_) {
        const int last = std::min(album.pageCount, first + width_ - 1);
        /// A page under way: its own file (none when it goes through the job's), and the
        /// sinks that write it, closed before the file goes.
        struct Page {
            std::unique_ptr<TempPageFile> ownFile;
            std::string path;
            std::unique_ptr<FileSink> file;
            std::unique_ptr<BoundedSink> bounded;
        };
        std::vector<Page> pages;
        std::exception_ptr failure;
        int failedPage = 0;
        int page = first - 1;
        requests_.FetchMany(
            width_,
            [&]() -> std::optional<AlbumRequests::Request> {
                if (page >= last || failure)
                    return std::nullopt;
                ++page;
                if (width_ == 1) {
                    events_.StatusChanged(texts::PageStatus(page, album.pageCount));
                    inputs_.ProcessMessages();
                }
                const std::string address = layout_.PageAddress(page);
                Page& fetched = pages.emplace_back();
                if (!pageFile)
                    fetched.ownFile = std::make_unique<TempPageFile>();
                fetched.path = pageFile ? pageFile->Path() : fetched.ownFile->Path();
                fetched.file = std::make_unique<FileSink>(fetched.path);
                fetched.bounded = std::make_unique<BoundedSink>(
                    *fetched.file, kMaxPageBytes, texts::PageTooLarge(address, kMaxPageBytes));
                return AlbumRequests::Request{
                    AlbumRequests::Kind::Page, address, {}, fetched.bounded.get()};
            },
            [&](int index, std::exception_ptr pageFailure) {
                // The failure of the first page that failed ends the job, as one at a time.
                if (pageFailure && (!failure || first + index < failedPage)) {
                    failure = pageFailure;
                    failedPage = first + index;
                }
            });
        if (failure)
            std::rethrow_exception(failure);
        for (Page& fetched : pages) {
            fetched.bounded.reset();
            fetched.file.reset();
        }
        for (int p = first; p <= last; ++p) {
            if (width_ > 1) {
                events_.StatusChanged(texts::PageStatus(p, album.pageCount));
                inputs_.ProcessMessages();
            }
            Page& fetched = pages[static_cast<std::size_t>(p - first)];
            layout_.TakePage(fetched.path, album.taken);
            fetched.ownFile.reset();
            events_.StepDone();
        }
    }
}

void AlbumRun::DownloadPhotos(const Album& album, JobResult& result) {
    events_.PhaseStarted(album.photoCount);
    int handedOut = 0; // photos handed out so far, also those skipped or failed at once
    int finished = 0;
    /// A photo under way: its number, name, staged file and the address its request ended at.
    struct InFlight {
        int number = 0;
        std::string fileName;
        std::string address;
        std::unique_ptr<PhotoFile> photo;
        std::string lastAddress;
    };
    std::map<int, InFlight> inFlight;
    int requests = 0;
    const auto finish = [&] {
        ++finished;
        if (width_ > 1)
            events_.StatusChanged(texts::PhotoStatus(finished, album.photoCount));
        events_.StepDone();
        if (width_ > 1)
            inputs_.ProcessMessages();
    };
    requests_.FetchMany(
        width_,
        [&]() -> std::optional<AlbumRequests::Request> {
            if (width_ > 1)
                inputs_.ProcessMessages();
            while (handedOut < album.photoCount && !inputs_.CancelRequested()) {
                const int number = ++handedOut;
                if (width_ == 1) {
                    events_.StatusChanged(texts::PhotoStatus(number, album.photoCount));
                    inputs_.ProcessMessages();
                }
                const PageLayout::Photo photo = layout_.PhotoAt(number - 1);
                const std::string fileName = photo.fileName + std::string(kPhotoExtension);
                const std::string target = inputs_.FolderText() + fileName;
                if (inputs_.SkipExisting() && FileExists(target)) {
                    events_.PhotoSkipped(number, fileName);
                    ++result.skipped;
                    finish();
                    continue;
                }
                // Staged under its own temporary name: it appears under its name only once
                // complete, so a failure leaves no file and never damages one that was there.
                std::unique_ptr<PhotoFile> staged;
                try {
                    staged = std::make_unique<PhotoFile>(target, photoLimit_);
                } catch (...) {
                    PhotoFailed(result, number, fileName,
                                requests_.PhotoFailure(std::current_exception()), photo.address,
                                photo.address);
                    finish();
                    continue;
                }
                InFlight& flight = inFlight[requests++] =
                    InFlight{number, fileName, photo.address, std::move(staged), photo.address};
                return AlbumRequests::Request{AlbumRequests::Kind::Photo, photo.address,
                                              photo.referer, flight.photo.get(),
                                              &flight.lastAddress};
            }
            return std::nullopt;
        },
        [&](int index, std::exception_ptr failure) {
            const auto found = inFlight.find(index);
            InFlight done = std::move(found->second);
            inFlight.erase(found);
            try {
                if (failure)
                    std::rethrow_exception(failure);
                done.photo->Commit();
                ++result.downloaded;
            } catch (...) {
                PhotoFailed(result, done.number, done.fileName,
                            requests_.PhotoFailure(std::current_exception()), done.address,
                            done.lastAddress);
            }
            finish();
        });
}

void AlbumRun::PhotoFailed(JobResult& result, int number, const std::string& fileName,
                           const std::string& reason, const std::string& address,
                           const std::string& lastAddress) {
    ++result.failed;
    events_.PhotoFailed(number, fileName, reason, address, lastAddress);
}

} // namespace ag
