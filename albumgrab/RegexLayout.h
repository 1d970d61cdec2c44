#pragma once

#include "albumgrab/UniqueNames.h"
#include "common/core/JobInputs.h"
#include "common/core/PageLayout.h"

#include <string>
#include <vector>

namespace albumgrab {

/// The current page layout, read with the patterns of AlbumPatterns.h: the album at the album
/// text as typed (read afresh for each address), accepting the content warning at the album
/// text + kWarningMarker, its pages at the album text + "?page=" + n; photos at the site base
/// + "/photo" + link + ".jpg", each sent with its page (site base + "/users" + link +
/// "/?do=full_image") as referring page, and named after their titles made unique
/// (UniqueNames). Pages are read as ReadWholeFile reads them. `inputs` must outlive the layout.
class RegexLayout : public ag::PageLayout {
public:
    /// Prepares the matcher (PrepareMatcher); for the layout's life, the inputs'
    /// AbandonRequested() stops a pattern scan (SetMatchStopCheck). One layout at a time.
    explicit RegexLayout(const ag::JobInputs& inputs);
    ~RegexLayout() override;
    RegexLayout(const RegexLayout&) = delete;
    RegexLayout& operator=(const RegexLayout&) = delete;

    void Start(const std::string& albumText, const std::string& siteBase) override;
    /// No count gives End::NoPhotoCount (texts::kNoPhotoCount), no picture link End::NoPhotoLinks
    /// (texts::kNoPhotoLinks); a count that is no number throws EConvertError.
    FirstPage ReadFirstPage(const FetchPage& fetch) override;
    std::string PageAddress(int page) const override;
    void TakePage(const std::string& path, int taken) override;
    int PhotosFound() const override;
    Photo PhotoAt(int index) const override;

private:
    const ag::JobInputs& inputs_;
    std::string siteBase_;
    std::vector<std::string> photoUrls_;
    std::vector<std::string> pageUrls_;
    /// The titles the names were made from, as the pages have them.
    std::vector<std::string> titles_;
    UniqueNames fileNames_;
};

} // namespace albumgrab
