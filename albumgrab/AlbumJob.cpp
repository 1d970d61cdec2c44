#include "AlbumJob.h"

#include "AlbumPatterns.h"
#include "Convert.h"
#include "FileNameRules.h"
#include "FileSystem.h"
#include "JobProtocol.h"
#include "JobTexts.h"
#include "PageFetcher.h"
#include "PatternMatcher.h"
#include "StagedFile.h"
#include "TempPageFile.h"
#include "UniqueNames.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace albumgrab {

/// What the album scan learns and collects. Position k of the three lists describes the k-th
/// photo; the names are paired with the links by order alone and may differ in number. No list
/// grows beyond the declared count.
struct AlbumJob::Album {
    /// The count that the album's first page declares.
    int photoCount = 0;
    int photosPerPage = 0;
    int pageCount = 0;
    std::vector<std::string> photoUrls;
    std::vector<std::string> pageUrls;
    UniqueNames fileNames;
};

namespace {

/// Fetches `address` into the page file and reads it back as the page text.
std::string FetchPageText(HttpClient& getter, const std::string& address,
                          const std::string& pagePath) {
    FetchPage(getter, address, pagePath);
    return ReadWholeFile(pagePath);
}

/// The first part of a page that FirstGroups searches.
constexpr std::size_t kFirstPartBytes = 256 * 1024;
/// How far back IsSafeCut looks for the lines before a cut, and how many line feeds
/// FirstGroups tries as the end of a part: past either it searches the whole text instead, so
/// a page made to have no safe cut costs no more than that.
constexpr std::size_t kCutLookBackBytes = 64 * 1024;
constexpr int kCutTries = 64;

/// True when no match of kPictureLinkPattern or kPhotoTitlePattern can run across the line
/// feed that ends text[0, cut). A link never holds a line feed. A title match holds one only in
/// its runs of spaces, tabs and line ends, between at most four pieces that stand on lines of
/// their own: the "middle2" cell tag, the "photoname" division, the rest of that line and the
/// bold title. So a title match that runs across the cut begins on one of the last three lines
/// before it that are not blank, and that line holds the cell tag's class="middle2".
bool IsSafeCut(std::string_view text, std::size_t cut) {
    constexpr std::string_view kCellClass = "class=\"middle2\"";
    int nonBlank = 0;
    std::size_t end = cut - 1; // the line feed that ends the last line
    while (end > 0 && nonBlank < 3) {
        if (cut - end > kCutLookBackBytes)
            return false;
        const std::size_t lineFeed = text.rfind('\n', end - 1);
        const std::size_t begin = lineFeed == std::string_view::npos ? 0 : lineFeed + 1;
        const std::string_view line = text.substr(begin, end - begin);
        if (line.find_first_not_of(" \t\r") != std::string_view::npos) {
            if (line.find(kCellClass) != std::string_view::npos)
                return false;
            ++nonBlank;
        }
        if (lineFeed == std::string_view::npos)
            break;
        end = lineFeed;
    }
    return true;
}

/// Group 1 of the first `wanted` matches of `pattern` (kPictureLinkPattern or
/// kPhotoTitlePattern, whose one group always takes part) in `text`, fewer when the text holds
/// fewer. Where no match can run across the line feed that ends a part of the text
/// (IsSafeCut), the matches in that part are the first matches of the whole text, and a search
/// stops no sooner on a longer text. The text is therefore searched in such parts, growing
/// until they hold the matches wanted, so that the many matches of a large page are not all
/// held at once when only a few are wanted.
std::vector<std::string> FirstGroups(std::string_view pattern, const std::string& text,
                                     std::size_t wanted) {
    std::vector<std::string> groups;
    for (std::size_t length = kFirstPartBytes; wanted > 0; length *= 4) {
        std::size_t cut = text.size();
        std::size_t lineFeed = length < text.size() ? text.find('\n', length) : text.npos;
        for (int tries = 0; tries < kCutTries && lineFeed != text.npos; ++tries) {
            if (IsSafeCut(text, lineFeed + 1)) {
                cut = lineFeed + 1;
                break;
            }
            lineFeed = text.find('\n', lineFeed + 1);
        }
        int count = 0;
        const auto matches = MatchAll(pattern, std::string_view(text).substr(0, cut), &count);
        if (!matches)
            break;
        if (cut == text.size() || static_cast<std::size_t>(count) >= wanted) {
            for (int i = 0; i < count && 2 * i + 1 < matches->Count() && groups.size() < wanted;
                 ++i)
                groups.push_back((*matches)[2 * i + 1]);
            break;
        }
    }
    return groups;
}

} // namespace

AlbumJob::AlbumJob(ag::JobWindow& window, HttpClient& getter, std::string siteBase)
    : window_(window), getter_(getter), siteBase_(std::move(siteBase)) {}

ag::JobResult AlbumJob::Run() {
    ag::IdleButtonOnExit idleButton(window_);
    ag::StartJob(window_);
    ag::PrepareFolder(window_);
    ag::TempPageFile pageFile;

    Album album;
    if (const auto early = ReadAlbumPage(pageFile.Path(), album))
        return *early;
    ScanPages(pageFile.Path(), album);

    // Only photos that have a link and a name can be fetched; the scan kept no more than the
    // declared count of either.
    album.photoCount = std::min({album.photoCount, static_cast<int>(album.photoUrls.size()),
                                 album.fileNames.Names().Count()});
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

    // In 64 bits: a count near the top of the 32-bit range must not wrap to a negative sum.
    album.pageCount = static_cast<int>((std::int64_t{album.photoCount} + album.photosPerPage - 1) /
                                       album.photosPerPage);
    return std::nullopt;
}

void AlbumJob::ScanPages(const std::string& pagePath, Album& album) {
    window_.SetProgressPosition(0);
    window_.SetProgressMax(album.pageCount);
    for (int page = 1; page <= album.pageCount && !window_.CancelRequested(); ++page) {
        window_.SetStatus(ag::texts::PageStatus(page, album.pageCount));
        window_.ProcessMessages();
        const std::string text =
            FetchPageText(getter_, window_.AlbumText() + "?page=" + ag::IntToStr(page), pagePath);
        // Links and names beyond the declared count are never used, so they are not kept: the
        // lists stay within the count however many or however large the pages are. A name
        // depends only on the names before it, so the first ones do not change.
        const auto declared = static_cast<std::size_t>(std::max(album.photoCount, 0));
        for (const std::string& path :
             FirstGroups(kPictureLinkPattern, text, declared - album.photoUrls.size())) {
            album.photoUrls.push_back(siteBase_ + "/photo" + path + ".jpg");
            album.pageUrls.push_back(siteBase_ + "/users" + path + "/?do=full_image");
        }
        const auto names = static_cast<std::size_t>(album.fileNames.Names().Count());
        for (const std::string& title : FirstGroups(kPhotoTitlePattern, text, declared - names))
            album.fileNames.AddTitle(title);
        window_.SetProgressPosition(window_.ProgressPosition() + 1);
    }
}

int AlbumJob::DownloadPhotos(const Album& album) {
    window_.SetProgressPosition(0);
    window_.SetProgressMax(album.photoCount);
    int downloaded = 0;
    for (int n = 1; n <= album.photoCount && !window_.CancelRequested(); ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        window_.SetStatus(ag::texts::PhotoStatus(n, album.photoCount));
        window_.ProcessMessages();
        const std::string target = window_.FolderText() +
                                   album.fileNames.Names()[static_cast<int>(i)] +
                                   std::string(ag::kPhotoExtension);
        if (!(window_.SkipExisting() && ag::FileExists(target))) {
            try {
                // The photo appears under its name only once it is complete, so a failure
                // leaves no file and never damages one that was there before.
                ag::StagedFile photo(target);
                getter_.Request.Referer = album.pageUrls[i];
                FetchInto(getter_, album.photoUrls[i], photo);
                photo.Commit();
                ++downloaded;
            } catch (const ERequestAborted&) {
                throw; // the user asked the whole program to stop now
            } catch (const ag::Exception&) {
                // A photo that cannot be stored fails alone; the job goes on.
            }
        }
        window_.SetProgressPosition(window_.ProgressPosition() + 1);
    }
    return downloaded;
}

} // namespace albumgrab
