#pragma once

#include "common/core/PageLayout.h"
#include "common/core/StringList.h"
#include "common/core/UniqueFileNames.h"

#include <string>
#include <vector>

namespace legacy {

/// The older page layout, read line by line (PageScan.h): the album at site base +
/// "/album.php?id=" + the album number of the album text read at the job start, its pages at
/// that + "&pager=" + n (page 1 is the first page again); a page's body is read whatever its
/// status. Photos at the addresses their image lines give, with no referring page, named
/// after their titles made bare file names and then unique within the album by albumgrab's
/// rule (ag::UniqueFileNames with ag::TrailingNumberOf), so that no photo replaces another.
class LineLayout : public ag::PageLayout {
public:
    LineLayout();

    void Start(const std::string& albumText, const std::string& siteBase) override;
    /// No line with the count marker gives End::NoPhotoCount (texts::kLegacyNoPhotoCount); a
    /// count above 0 with no image line End::NoPhotoLinks (texts::kLegacyNoImageLines); a count
    /// marker followed by no digit or by more than a 32-bit number throws ag::EConvertError.
    FirstPage ReadFirstPage(const FetchPage& fetch) override;
    std::string PageAddress(int page) const override;
    void TakePage(const std::string& path, int taken) override;
    int PhotosFound() const override;
    Photo PhotoAt(int index) const override;

private:
    std::string albumAddress_;
    ag::StringList photoUrls_;
    /// The titles the names were made from, as the pages have them.
    std::vector<std::string> titles_;
    ag::UniqueFileNames photoNames_;
};

} // namespace legacy
