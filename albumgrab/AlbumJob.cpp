#include "albumgrab/AlbumJob.h"

#include "albumgrab/AlbumPatterns.h"
#include "albumgrab/PageFetcher.h"
#include "albumgrab/PatternMatcher.h"
#include "albumgrab/UniqueNames.h"
#include "common/core/AlbumLimit.h"
#include "common/core/BoundedSink.h"
#include "common/core/Convert.h"
#include "common/core/FileNameRules.h"
#include "common/core/FileSink.h"
#include "common/core/FileSystem.h"
#include "common/core/JobProtocol.h"
#include "common/core/JobTexts.h"
#include "common/core/PageLimit.h"
#include "common/core/PhotoFile.h"
#include "common/core/SiteBase.h"
#include "common/core/TempPageFile.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace albumgrab {

/// What the album scan learns and collects. Position k of the three lists describes the k-th
/// photo; the names are paired with the links by order alone and may differ in number. No list
/// grows beyond the photos taken.
struct AlbumJob::Album {
    /// The count that the album's first page declares.
    int photoCount = 0;
    /// The photos the job takes: the declared count, at most ag::kMaxAlbumPhotos.
    int taken = 0;
    int photosPerPage = 0;
    int pageCount = 0;
    std::vector<std::string> photoUrls;
    std::vector<std::string> pageUrls;
    UniqueNames fileNames;

    /// True once the scan holds links and names for the most photos the job takes of an
    /// album that declares more: no later page can add to them.
    bool FullPastCeiling() const {
        return photoCount > taken && static_cast<int>(photoUrls.size()) >= taken &&
               fileNames.Names().Count() >= taken;
    }
};

namespace {

/// Fetches `address` into the page file and reads it back as the page text.
std::string FetchPageText(HttpClient& getter, const std::string& address,
                          const std::string& pagePath) {
    FetchPage(getter, address, pagePath, getter.LastReferer());
    return ReadWholeFile(pagePath);
}

/// Group 1 of the first `wanted` matches of `pattern` (a pattern whose one group always takes
/// part) in `text`, fewer when the text holds fewer. The matches beyond them are neither
/// searched for nor held.
std::vector<std::string> FirstGroups(std::string_view pattern, const std::string& text,
                                     std::size_t wanted) {
    std::vector<std::string> groups;
    if (wanted == 0)
        return groups;
    int count = 0;
    const auto matches = MatchFirst(pattern, text, wanted, &count);
    if (!matches)
        return groups;
    for (int i = 0; i < count && 2 * i + 1 < matches->Count(); ++i)
        groups.push_back((*matches)[2 * i + 1]);
    return groups;
}

} // namespace

AlbumJob::AlbumJob(ag::JobWindow& window, HttpClient& getter, std::optional<std::string> siteBase)
    : window_(window), getter_(getter), givenSiteBase_(std::move(siteBase)) {}

ag::JobResult AlbumJob::Run() {
    ag::IdleButtonOnExit idleButton(window_);
    ag::StartJob(window_);
    siteBase_ = ag::JobSiteBase(givenSiteBase_, window_.AlbumText());
    ag::PrepareFolder(window_);
    ag::TempPageFile pageFile;

    Album album;
    if (const auto early = ReadAlbumPage(pageFile.Path(), album))
        return *early;
    ScanPages(pageFile, album);

    const int found =
        std::min(static_cast<int>(album.photoUrls.size()), album.fileNames.Names().Count());
    if (found < album.taken && !window_.CancelRequested())
        window_.PhotosNotFound(album.taken, found);
    // Only photos that have a link and a name can be fetched; the scan kept no more than the
    // photos taken of either.
    album.photoCount = std::min(
        {album.taken, static_cast<int>(album.photoUrls.size()), album.fileNames.Names().Count()});
    pageFile.Remove();

    const int downloaded = DownloadPhotos(album);

    const bool cancelled = window_.CancelRequested();
    window_.SetStatus(ag::texts::FinalStatus(cancelled, downloaded));
    window_.ProcessMessages();
    return {cancelled ? ag::JobResult::End::Cancelled : ag::JobResult::End::Done, downloaded};
}

std::optional<ag::JobResult> AlbumJob::ReadAlbumPage(const std::string& pagePath, Album& album) {
    std::string text = FetchPageText(getter_, window_.AlbumText(), pagePath);
    if (text.find(kWarningMarker) != std::string::npos)
        text = FetchPageText(getter_, window_.AlbumText() + std::string(kWarningMarker), pagePath);

    int countMatches = 0;
    const auto count = MatchAll(kPhotoCountPattern, text, &countMatches);
    if (!count || countMatches == 0 || count->Count() < 2)
        return ag::JobResult{ag::JobResult::End::NoPhotoCount, 0};
    album.photoCount = ag::StrToInt((*count)[1]);

    (void)MatchAll(kPictureLinkPattern, text, &album.photosPerPage);
    if (album.photosPerPage <= 0)
        return ag::JobResult{ag::JobResult::End::NoPhotoLinks, 0};

    album.taken = std::clamp(album.photoCount, 0, ag::kMaxAlbumPhotos);
    if (album.photoCount > album.taken)
        window_.PhotosPastCeiling(album.photoCount, album.taken);
    // The pages that hold the photos taken, at the first page's count a page.
    album.pageCount = static_cast<int>((std::int64_t{album.taken} + album.photosPerPage - 1) /
                                       album.photosPerPage);
    return std::nullopt;
}

void AlbumJob::TakePage(const std::string& text, Album& album) {
    // Links and names beyond the photos taken are never used, so they are not kept: the lists
    // stay within that count however many or however large the pages are. A name depends only
    // on the names before it, so the first ones do not change.
    const auto taken = static_cast<std::size_t>(album.taken);
    for (const std::string& path :
         FirstGroups(kPictureLinkPattern, text, taken - album.photoUrls.size())) {
        album.photoUrls.push_back(siteBase_ + "/photo" + path + ".jpg");
        album.pageUrls.push_back(siteBase_ + "/users" + path + "/?do=full_image");
    }
    const auto names = static_cast<std::size_t>(album.fileNames.Names().Count());
    for (const std::string& title : FirstGroups(kPhotoTitlePattern, text, taken - names))
        album.fileNames.AddTitle(title);
    window_.SetProgressPosition(window_.ProgressPosition() + 1);
}

void AlbumJob::ScanPages(ag::TempPageFile& pageFile, Album& album) {
    if (parallelPhotos_ > 1) {
        ScanPagesInParallel(pageFile, album);
        return;
    }
    const std::string& pagePath = pageFile.Path();
    window_.SetProgressPosition(0);
    window_.SetProgressMax(album.pageCount);
    for (int page = 1;
         page <= album.pageCount && !window_.CancelRequested() && !album.FullPastCeiling();
         ++page) {
        window_.SetStatus(ag::texts::PageStatus(page, album.pageCount));
        window_.ProcessMessages();
        TakePage(
            FetchPageText(getter_, window_.AlbumText() + "?page=" + ag::IntToStr(page), pagePath),
            album);
    }
}

void AlbumJob::ScanPagesInParallel(ag::TempPageFile& pageFile, Album& album) {
    pageFile.Remove();
    window_.SetProgressPosition(0);
    window_.SetProgressMax(album.pageCount);
    for (int first = 1;
         first <= album.pageCount && !window_.CancelRequested() && !album.FullPastCeiling();
         first += parallelPhotos_) {
        const int last = std::min(album.pageCount, first + parallelPhotos_ - 1);
        // Declared in this order so that the sinks close before the files go.
        std::vector<std::unique_ptr<ag::TempPageFile>> files;
        std::vector<std::unique_ptr<ag::FileSink>> fileSinks;
        std::vector<std::unique_ptr<ag::BoundedSink>> sinks;
        std::exception_ptr failure;
        int failedPage = 0;
        int page = first - 1;
        getter_.GetParallel(
            parallelPhotos_,
            [&]() -> std::optional<HttpClient::ParallelRequest> {
                if (page >= last || failure)
                    return std::nullopt;
                ++page;
                const std::string address = window_.AlbumText() + "?page=" + ag::IntToStr(page);
                files.push_back(std::make_unique<ag::TempPageFile>());
                fileSinks.push_back(std::make_unique<ag::FileSink>(files.back()->Path()));
                sinks.push_back(std::make_unique<ag::BoundedSink>(
                    *fileSinks.back(), ag::kMaxPageBytes,
                    ag::texts::PageTooLarge(address, ag::kMaxPageBytes)));
                return HttpClient::ParallelRequest{address, getter_.LastReferer(),
                                                   sinks.back().get()};
            },
            [&](int index, std::exception_ptr pageFailure) {
                // The failure of the first page that failed ends the job, as one after another.
                if (pageFailure && (!failure || first + index < failedPage)) {
                    failure = pageFailure;
                    failedPage = first + index;
                }
            });
        if (failure)
            std::rethrow_exception(failure);
        sinks.clear();
        fileSinks.clear();
        for (int p = first; p <= last; ++p) {
            window_.SetStatus(ag::texts::PageStatus(p, album.pageCount));
            window_.ProcessMessages();
            std::unique_ptr<ag::TempPageFile>& file = files[static_cast<std::size_t>(p - first)];
            const std::string text = ReadWholeFile(file->Path());
            file.reset();
            TakePage(text, album);
        }
    }
}

int AlbumJob::DownloadPhotos(const Album& album) {
    if (parallelPhotos_ > 1)
        return DownloadPhotosInParallel(album);
    window_.SetProgressPosition(0);
    window_.SetProgressMax(album.photoCount);
    int downloaded = 0;
    for (int n = 1; n <= album.photoCount && !window_.CancelRequested(); ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        window_.SetStatus(ag::texts::PhotoStatus(n, album.photoCount));
        window_.ProcessMessages();
        const std::string fileName =
            album.fileNames.Names()[static_cast<int>(i)] + std::string(ag::kPhotoExtension);
        const std::string target = window_.FolderText() + fileName;
        if (window_.SkipExisting() && ag::FileExists(target)) {
            window_.PhotoSkipped(n, fileName);
        } else {
            std::string lastAddress = album.photoUrls[i];
            try {
                // The photo appears under its name only once it is complete, so a failure
                // leaves no file and never damages one that was there before.
                ag::PhotoFile photo(target, photoLimit_);
                getter_.Fetch(album.photoUrls[i], photo, album.pageUrls[i], &lastAddress);
                photo.Commit();
                ++downloaded;
            } catch (const ag::EInterrupted&) {
                throw; // the user asked the whole program to stop now
            } catch (const ag::Exception& failure) {
                // A photo that cannot be stored fails alone; the job goes on.
                window_.PhotoFailed(n, fileName, failure.what(), album.photoUrls[i], lastAddress);
            }
        }
        window_.SetProgressPosition(window_.ProgressPosition() + 1);
    }
    return downloaded;
}

int AlbumJob::DownloadPhotosInParallel(const Album& album) {
    window_.SetProgressPosition(0);
    window_.SetProgressMax(album.photoCount);
    int downloaded = 0;
    int finished = 0;
    int n = 0; // the last photo handed out, from 1
    /// A photo in flight: its number, staged file and the address its request ended at, by
    /// request index.
    struct InFlight {
        int n;
        std::string fileName;
        std::unique_ptr<ag::PhotoFile> photo;
        std::string lastAddress;
    };
    std::map<int, InFlight> inFlight;
    const auto finish = [&] {
        ++finished;
        window_.SetStatus(ag::texts::PhotoStatus(finished, album.photoCount));
        window_.SetProgressPosition(window_.ProgressPosition() + 1);
        window_.ProcessMessages();
    };
    int requests = 0;
    getter_.GetParallel(
        parallelPhotos_,
        [&]() -> std::optional<HttpClient::ParallelRequest> {
            window_.ProcessMessages();
            while (n < album.photoCount && !window_.CancelRequested()) {
                ++n;
                const auto i = static_cast<std::size_t>(n - 1);
                const std::string fileName =
                    album.fileNames.Names()[static_cast<int>(i)] + std::string(ag::kPhotoExtension);
                const std::string target = window_.FolderText() + fileName;
                if (window_.SkipExisting() && ag::FileExists(target)) {
                    window_.PhotoSkipped(n, fileName);
                    finish();
                    continue;
                }
                // Staged under its own temporary name: it appears under its name only once
                // complete, so a failure leaves no file and never damages one that was there.
                std::unique_ptr<ag::PhotoFile> photo;
                try {
                    photo = std::make_unique<ag::PhotoFile>(target, photoLimit_);
                } catch (const ag::Exception& failure) {
                    // As one after another: this photo fails alone, the others go on.
                    window_.PhotoFailed(n, fileName, failure.what(), album.photoUrls[i],
                                        album.photoUrls[i]);
                    finish();
                    continue;
                }
                InFlight& staged = inFlight[requests++] =
                    InFlight{n, fileName, std::move(photo), album.photoUrls[i]};
                return HttpClient::ParallelRequest{album.photoUrls[i], album.pageUrls[i],
                                                   staged.photo.get(), &staged.lastAddress};
            }
            return std::nullopt;
        },
        [&](int index, std::exception_ptr failure) {
            const auto found = inFlight.find(index);
            InFlight done = std::move(found->second);
            inFlight.erase(found);
            const auto i = static_cast<std::size_t>(done.n - 1);
            try {
                if (failure)
                    std::rethrow_exception(failure);
                done.photo->Commit();
                ++downloaded;
            } catch (const ag::Exception& error) {
                // A photo that cannot be stored fails alone; the job goes on.
                window_.PhotoFailed(done.n, done.fileName, error.what(), album.photoUrls[i],
                                    done.lastAddress);
            }
            finish();
        });
    return downloaded;
}

} // namespace albumgrab
