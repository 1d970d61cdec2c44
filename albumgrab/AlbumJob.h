#pragma once

#include "HttpClient.h"
#include "JobResult.h"
#include "JobWindow.h"

#include <string>

namespace albumgrab {

/// One download job of the current page layout, from the click on Download to the final
/// status: album scan, then photo download, talking to the window only through `window`.
/// The window, the client and the matcher (PrepareMatcher) must outlive the job.
class AlbumJob {
public:
    /// `siteBase`: scheme and host of the site, no trailing slash.
    AlbumJob(ag::JobWindow& window, HttpClient& getter, std::string siteBase);

    /// Runs the whole job. Returns how it ended when it ran through or ended early; a failure
    /// that ends it goes on as an exception. In every case the Download button is idle again
    /// and the job's page file is gone when Run returns or throws.
    ag::JobResult Run();

private:
    ag::JobWindow& window_;
    HttpClient& getter_;
    std::string siteBase_;
};

} // namespace albumgrab
