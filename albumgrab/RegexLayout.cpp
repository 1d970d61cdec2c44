#include "albumgrab/RegexLayout.h"

#include "albumgrab/AlbumPatterns.h"
#include "albumgrab/PageText.h"
#include "albumgrab/PatternMatcher.h"
#include "common/core/Convert.h"
#include "common/core/JobTexts.h"

#include <algorithm>

namespace albumgrab {

namespace {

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

RegexLayout::RegexLayout(const ag::JobInputs& inputs) : inputs_(inputs) {
    PrepareMatcher();
    SetMatchStopCheck([this] { return inputs_.AbandonRequested(); });
}

RegexLayout::~RegexLayout() {
    SetMatchStopCheck({});
}

void RegexLayout::Start(const std::string&, const std::string& siteBase) {
    siteBase_ = siteBase;
    photoUrls_.clear();
    pageUrls_.clear();
    titles_.clear();
    fileNames_ = UniqueNames();
}

ag::PageLayout::FirstPage RegexLayout::ReadFirstPage(const FetchPage& fetch) {
    std::string text = ReadWholeFile(fetch(inputs_.AlbumText()));
    if (text.find(kWarningMarker) != std::string::npos)
        text = ReadWholeFile(fetch(inputs_.AlbumText() + std::string(kWarningMarker)));

    FirstPage first;
    int countMatches = 0;
    const auto count = MatchAll(kPhotoCountPattern, text, &countMatches);
    if (!count || countMatches == 0 || count->Count() < 2) {
        first.emptyEnd = ag::JobResult::End::NoPhotoCount;
        first.emptyText = ag::texts::kNoPhotoCount;
        return first;
    }
    first.declared = ag::StrToInt((*count)[1]);
    (void)MatchAll(kPictureLinkPattern, text, &first.photosPerPage);
    if (first.photosPerPage <= 0) {
        first.emptyEnd = ag::JobResult::End::NoPhotoLinks;
        first.emptyText = ag::texts::kNoPhotoLinks;
    }
    return first;
}

std::string RegexLayout::PageAddress(int page) const {
    return inputs_.AlbumText() + "?page=" + ag::IntToStr(page);
}

void RegexLayout::TakePage(const std::string& path, int taken) {
    const std::string text = ReadWholeFile(path);
    // Links and names beyond the photos taken are never used, so they are not kept: the lists
    // stay within that count however many or however large the pages are.
    const auto wanted = static_cast<std::size_t>(taken);
    for (const std::string& link :
         FirstGroups(kPictureLinkPattern, text, wanted - photoUrls_.size())) {
        photoUrls_.push_back(siteBase_ + "/photo" + link + ".jpg");
        pageUrls_.push_back(siteBase_ + "/users" + link + "/?do=full_image");
    }
    const auto names = static_cast<std::size_t>(fileNames_.Names().Count());
    for (std::string& title : FirstGroups(kPhotoTitlePattern, text, wanted - names)) {
        fileNames_.AddTitle(title);
        titles_.push_back(std::move(title));
    }
}

int RegexLayout::PhotosFound() const {
    return std::min(static_cast<int>(photoUrls_.size()), fileNames_.Names().Count());
}

ag::PageLayout::Photo RegexLayout::PhotoAt(int index) const {
    const auto i = static_cast<std::size_t>(index);
    return {photoUrls_[i], pageUrls_[i], fileNames_.Names()[index], titles_[i]};
}

} // namespace albumgrab
