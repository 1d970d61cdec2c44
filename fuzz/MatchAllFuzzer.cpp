// Fuzz target: MatchAll with each of the album scan's patterns over an arbitrary page.
//
// Properties, for every pattern:
// - the scan ends and gives a list (the patterns compile);
// - the list holds (groups + 1) entries per match, the same with the count absent;
// - every match is a non-empty run of the page before its first zero byte, found after the
//   previous match (matches lie inside the subject, in order, without overlap); every group
//   lies inside its match;
// - each group holds only what its pattern lets it hold.
// For the picture links and the photo count, whose patterns are simple enough to be read by
// hand, the matches are also exactly those of a plain scanner: no match is missed or made up.

#include "albumgrab/AlbumPatterns.h"
#include "albumgrab/PatternMatcher.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using agfuzz::Require;

/// What the page offers to one pattern: the searched text ends at the first zero byte.
std::string_view Searched(std::string_view page) {
    return page.substr(0, page.find('\0'));
}

bool AllOf(std::string_view text, bool (*allowed)(char)) {
    for (const char c : text)
        if (!allowed(c))
            return false;
    return true;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLinkPathChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) || c == '/' || c == '_';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/// The whole matches and the group 1 texts of one scan, checked for the shape every scan has.
struct Scan {
    std::vector<std::string> wholes;
    std::vector<std::string> groups;
};

Scan CheckedScan(std::string_view pattern, int groupCount, std::string_view page) {
    int count = -1;
    const auto list = albumgrab::MatchAll(pattern, page, &count);
    Require(list != nullptr, "an album pattern compiles", pattern);
    Require(count >= 0, "the match count is not negative", pattern);
    Require(list->Count() == count * (groupCount + 1),
            "each match gives its whole text and every group", pattern);

    const auto again = albumgrab::MatchAll(pattern, page);
    Require(again != nullptr && again->Items() == list->Items(),
            "the count absent, the list is the same", pattern);

    const std::string_view searched = Searched(page);
    Require(static_cast<std::size_t>(count) <= searched.size(),
            "no more matches than bytes before the first zero byte", pattern);

    Scan scan;
    std::size_t from = 0;
    for (int i = 0; i < count; ++i) {
        const std::string& whole = (*list)[i * (groupCount + 1)];
        Require(!whole.empty(), "a match is never empty", pattern);
        // The leftmost place it can stand: a true match begins there or later, so the next
        // one is searched for from its end.
        const std::size_t at = searched.find(whole, from);
        Require(at != std::string_view::npos,
                "a match lies inside the subject, after the previous match", whole);
        from = at + whole.size();
        scan.wholes.push_back(whole);
        if (groupCount > 0) {
            const std::string& group = (*list)[i * (groupCount + 1) + 1];
            Require(whole.find(group) != std::string::npos, "a group lies inside its match", whole);
            scan.groups.push_back(group);
        }
    }
    return scan;
}

/// Every link path of the picture-link pattern, by hand: the link prefix, then a run of path
/// characters that ends in "/", then "\">". The run cannot end anywhere else: "/" is a path
/// character, so only the run's last "/" can stand before the quote.
std::vector<std::string> LinkPathsByHand(std::string_view searched) {
    const std::string_view prefix = "<td class=\"picture\"><a href=\"/users";
    std::vector<std::string> paths;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = searched.find(prefix, from);
        if (at == std::string_view::npos)
            return paths;
        std::size_t end = at + prefix.size();
        while (end < searched.size() && IsLinkPathChar(searched[end]))
            ++end;
        const std::string_view run = searched.substr(at + prefix.size(), end - at - prefix.size());
        if (!run.empty() && run.back() == '/' && searched.substr(end, 2) == "\">") {
            paths.emplace_back(run.substr(0, run.size() - 1));
            from = end + 2;
        } else {
            from = at + 1;
        }
    }
}

/// Group 1 of the first match of the photo-count pattern, by hand, or nothing: the marker,
/// blanks, digits, then " фото"; with no digits the last blank may be that space.
bool FirstCountByHand(std::string_view searched, std::string& digits) {
    const std::string_view marker = "<div class=\"photoname\">";
    const std::string_view word = "\xF4\xEE\xF2\xEE";
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = searched.find(marker, from);
        if (at == std::string_view::npos)
            return false;
        std::size_t blanksEnd = at + marker.size();
        while (blanksEnd < searched.size() && IsBlank(searched[blanksEnd]))
            ++blanksEnd;
        std::size_t digitsEnd = blanksEnd;
        while (digitsEnd < searched.size() && IsDigit(searched[digitsEnd]))
            ++digitsEnd;
        const std::string_view rest = searched.substr(digitsEnd);
        if (rest.size() > word.size() && rest[0] == ' ' && rest.substr(1, word.size()) == word) {
            digits = std::string(searched.substr(blanksEnd, digitsEnd - blanksEnd));
            return true;
        }
        if (digitsEnd == blanksEnd && blanksEnd > at + marker.size() &&
            searched[blanksEnd - 1] == ' ' && rest.substr(0, word.size()) == word) {
            digits.clear();
            return true;
        }
        from = at + 1;
    }
}

void CheckPictureLinks(std::string_view page) {
    const Scan scan = CheckedScan(albumgrab::kPictureLinkPattern, 1, page);
    for (const std::string& path : scan.groups)
        Require(AllOf(path, IsLinkPathChar), "a link path holds only path characters", path);
    Require(scan.groups == LinkPathsByHand(Searched(page)),
            "the link scan finds exactly the links on the page", page);
}

void CheckPhotoCount(std::string_view page) {
    const Scan scan = CheckedScan(albumgrab::kPhotoCountPattern, 1, page);
    for (const std::string& digits : scan.groups)
        Require(AllOf(digits, IsDigit), "a declared count holds only digits", digits);
    std::string digits;
    const bool found = FirstCountByHand(Searched(page), digits);
    Require(found == !scan.groups.empty(), "the count scan finds a count where there is one", page);
    if (found)
        Require(scan.groups.front() == digits, "the first count is the one on the page", page);
}

void CheckPhotoTitles(std::string_view page) {
    const Scan scan = CheckedScan(albumgrab::kPhotoTitlePattern, 1, page);
    for (std::size_t i = 0; i < scan.wholes.size(); ++i) {
        Require(scan.wholes[i].ends_with("</b>"), "a title match ends with </b>", scan.wholes[i]);
        Require(scan.groups[i].find('\n') == std::string::npos,
                "a title does not cross a line feed", scan.groups[i]);
    }
}

void CheckTrailingNumber(std::string_view page) {
    const Scan scan = CheckedScan(albumgrab::kTrailingNumberPattern, 0, page);
    for (const std::string& whole : scan.wholes) {
        Require(IsDigit(whole.back()), "a trailing number ends in a digit", whole);
        Require(AllOf(std::string_view(whole).substr(1), IsDigit),
                "a trailing number is digits after at most one other byte", whole);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool prepared = [] {
        albumgrab::PrepareMatcher();
        return true;
    }();
    (void)prepared;
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    CheckPictureLinks(page);
    CheckPhotoCount(page);
    CheckPhotoTitles(page);
    CheckTrailingNumber(page);
    return 0;
}
