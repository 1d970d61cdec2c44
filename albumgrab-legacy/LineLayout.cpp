#include "albumgrab-legacy/LineLayout.h"

#include "albumgrab-legacy/PageLines.h"
#include "albumgrab-legacy/PageScan.h"
#include "common/core/Convert.h"
#include "common/core/FileNameRules.h"
#include "common/core/JobTexts.h"
#include "common/core/Renumbering.h"

#include <algorithm>

namespace legacy {

LineLayout::LineLayout() : photoNames_(&ag::TrailingNumberOf) {}

void LineLayout::Start(const std::string& albumText, const std::string& siteBase) {
    albumAddress_ = siteBase + "/album.php?id=" + AlbumIdOf(albumText);
    photoUrls_ = ag::StringList();
    titles_.clear();
    photoNames_ = ag::UniqueFileNames(&ag::TrailingNumberOf);
}

ag::PageLayout::FirstPage LineLayout::ReadFirstPage(const FetchPage& fetch) {
    const PageLines lines = ReadPageLines(fetch(albumAddress_));
    FirstPage first;
    const std::optional<std::string> countText = PhotoCountText(lines);
    if (!countText) {
        first.emptyEnd = ag::JobResult::End::NoPhotoCount;
        first.emptyText = ag::texts::kLegacyNoPhotoCount;
        return first;
    }
    first.declared = ag::StrToInt(*countText);
    first.photosPerPage = CountImageLines(lines);
    // A declared count of 0 without image lines is no empty end here; it is returned as an
    // ordinary first page with both numbers 0.
    if (first.photosPerPage == 0 && first.declared > 0) {
        first.emptyEnd = ag::JobResult::End::NoPhotoLinks;
        first.emptyText = ag::texts::kLegacyNoImageLines;
    }
    return first;
}

std::string LineLayout::PageAddress(int page) const {
    return albumAddress_ + "&pager=" + ag::IntToStr(page);
}

void LineLayout::TakePage(const std::string& path, int taken) {
    const PageLines lines = ReadPageLines(path);
    // Addresses and names beyond the photos taken are never used, so they are not kept, and
    // the rest of a page is not even looked at once both lists are full.
    for (const std::string_view line : lines) {
        const bool wantUrls = photoUrls_.Count() < taken;
        const bool wantNames = photoNames_.Names().Count() < taken;
        if (!wantUrls && !wantNames)
            break;
        const std::string_view trimmed = TrimLine(line);
        if (IsImageLine(trimmed)) {
            if (wantUrls)
                photoUrls_.Add(PhotoAddressOf(trimmed));
        } else if (IsTitleLine(trimmed)) {
            if (wantNames) {
                const std::string_view title = PhotoTitleOf(trimmed);
                photoNames_.AddName(ag::TitleToFileName(title));
                titles_.emplace_back(title);
            }
        }
    }
}

int LineLayout::PhotosFound() const {
    // Only positions that both lists hold make a photo: 5 addresses and 4 names give 4.
    return std::min(photoUrls_.Count(), photoNames_.Names().Count());
}

ag::PageLayout::Photo LineLayout::PhotoAt(int index) const {
    return {photoUrls_[index],
            {},
            photoNames_.Names()[index],
            titles_[static_cast<std::size_t>(index)]};
}

} // namespace legacy
