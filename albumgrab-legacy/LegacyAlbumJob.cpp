#include "albumgrab-legacy/LegacyAlbumJob.h"

#include "albumgrab-legacy/PageLines.h"
#include "albumgrab-legacy/PageScan.h"
#include "common/core/AlbumLimit.h"
#include "common/core/BoundedPageFetch.h"
#include "common/core/Convert.h"
#include "common/core/FileNameRules.h"
#include "common/core/JobProtocol.h"
#include "common/core/JobTexts.h"
#include "common/core/Renumbering.h"
#include "common/core/SiteBase.h"
#include "common/core/StringList.h"
#include "common/core/TempPageFile.h"
#include "common/core/UniqueFileNames.h"

#include <algorithm>
#include <utility>

namespace legacy {

namespace {

/// Fetches a page into the page file, ending the job with a clear message when the page is
/// larger than ag::kMaxPageBytes, so that no page is ever held whole in memory beyond that.
void FetchPageFile(Http10Client& getter, const std::string& address, const std::string& path) {
    ag::FetchBoundedPage(address, path, [&](ag::ByteSink& page) { getter.Get(address, page); });
}

} // namespace

LegacyAlbumJob::LegacyAlbumJob(ag::JobWindow& window, Http10Client& getter,
                               std::optional<std::string> siteBase)
    : window_(window), getter_(getter), givenSiteBase_(std::move(siteBase)) {}

ag::JobResult LegacyAlbumJob::Run() {
    // Declared in this order so that they go in the reverse one.
    PageLines pageLines;
    ag::StringList photoUrls;
    ag::UniqueFileNames photoNames(&ag::TrailingNumberOf);

    ag::IdleButtonOnExit idleButton(window_);
    ag::StartJob(window_);
    const std::string albumText = window_.AlbumText();
    const std::string siteBase = ag::JobSiteBase(givenSiteBase_, albumText);
    ag::PrepareFolder(window_);

    const std::string albumAddress = siteBase + "/album.php?id=" + AlbumIdOf(albumText);

    ag::TempPageFile pageFile;
    FetchPageFile(getter_, albumAddress, pageFile.Path());
    pageLines = ReadPageLines(pageFile.Path());

    const std::optional<std::string> countText = PhotoCountText(pageLines);
    if (!countText)
        throw ag::EEmptyAlbum(ag::texts::kLegacyNoPhotoCount);
    const int declared = ag::StrToInt(*countText);
    const int photosPerPage = CountImageLines(pageLines);
    if (photosPerPage == 0 && declared > 0)
        throw ag::EEmptyAlbum(ag::texts::kLegacyNoImageLines);
    // The photos the job takes; the pages that hold them, at the first page's count a page.
    int photoCount = std::min(declared, ag::kMaxAlbumPhotos);
    if (declared > photoCount)
        window_.PhotosPastCeiling(declared, photoCount);
    const int pageCount = PageCountFor(photoCount, photosPerPage);
    // Once both lists hold the most photos the job takes of an album that declares more, no
    // later page can add to them, and none is asked for.
    const auto fullPastCeiling = [&] {
        return declared > photoCount && photoUrls.Count() >= photoCount &&
               photoNames.Names().Count() >= photoCount;
    };

    window_.SetProgressPosition(0);
    window_.SetProgressMax(pageCount);
    for (int page = 1; page <= pageCount && !window_.CancelRequested() && !fullPastCeiling();
         ++page) {
        window_.SetStatus(ag::texts::PageStatus(page, pageCount));
        window_.ProcessMessages();
        // The previous page goes first, so that two pages are never held at once.
        pageLines.Clear();
        FetchPageFile(getter_, albumAddress + "&pager=" + ag::IntToStr(page), pageFile.Path());
        pageLines = ReadPageLines(pageFile.Path());
        // Addresses and names beyond the photos taken are never used, so they are not kept,
        // and the rest of a page is not even looked at once both lists are full. A name
        // depends only on the names before it, so the first ones do not change.
        for (const std::string_view line : pageLines) {
            const bool wantUrls = photoUrls.Count() < photoCount;
            const bool wantNames = photoNames.Names().Count() < photoCount;
            if (!wantUrls && !wantNames)
                break;
            const std::string_view trimmed = TrimLine(line);
            if (IsImageLine(trimmed)) {
                if (wantUrls)
                    photoUrls.Add(PhotoAddressOf(trimmed));
            } else if (IsTitleLine(trimmed)) {
                if (wantNames)
                    photoNames.AddName(PhotoNameOf(trimmed));
            }
        }
        window_.SetProgressPosition(window_.ProgressPosition() + 1);
    }

    const int found = std::min(photoUrls.Count(), photoNames.Names().Count());
    if (found < photoCount && !window_.CancelRequested())
        window_.PhotosNotFound(photoCount, found);
    photoCount = std::min({photoCount, photoUrls.Count(), photoNames.Names().Count()});
    pageFile.Remove();

    window_.SetProgressPosition(0);
    window_.SetProgressMax(photoCount);
    int downloaded = 0;
    for (int k = 0; k < photoCount && !window_.CancelRequested(); ++k) {
        window_.SetStatus(ag::texts::PhotoStatus(k + 1, photoCount));
        window_.ProcessMessages();
        const std::string fileName = photoNames.Names()[k] + std::string(ag::kPhotoExtension);
        std::string failure;
        if (DownloadPhoto(photoUrls[k], window_.FolderText() + fileName, failure))
            ++downloaded;
        else
            window_.PhotoFailed(k + 1, fileName, failure, photoUrls[k], getter_.LastAddress());
        window_.SetProgressPosition(window_.ProgressPosition() + 1);
    }

    const bool cancelled = window_.CancelRequested();
    window_.SetStatus(ag::texts::FinalStatus(cancelled, downloaded));
    window_.ProcessMessages();

    ag::JobResult result;
    result.end = cancelled ? ag::JobResult::End::Cancelled : ag::JobResult::End::Done;
    result.downloaded = downloaded;
    return result;
}

bool LegacyAlbumJob::DownloadPhoto(const std::string& address, const std::string& target,
                                   std::string& failure) {
    // An empty address goes to the component too, which refuses it: the job ends there.
    ag::PhotoFile photo(target, photoLimit_);
    try {
        // A final 3xx is a redirect that the getter does not follow (304, say): no photo
        // either.
        if (const int status = getter_.Get(address, photo); status >= 300) {
            failure = ag::texts::WithTries("HTTP " + ag::IntToStr(status), getter_.Tries());
            return false;
        }
        photo.Commit();
    } catch (const ag::ETooLargeError& tooLarge) {
        // The answer came and is no photo to store, as an error status is not.
        failure = tooLarge.what();
        return false;
    } catch (const ag::EEmptyAnswer& empty) {
        failure = empty.what();
        return false;
    }
    return true;
}

} // namespace legacy
