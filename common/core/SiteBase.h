#pragma once

#include <string>

namespace ag {

/// Name of the environment variable that points both programs at another copy of the site.
inline constexpr const char* kSiteBaseVariable = "ALBUMGRAB_SITE_BASE";

/// Scheme and host of the photo-hosting site: `builtIn`, unless the environment variable
/// ALBUMGRAB_SITE_BASE is set and not empty. A trailing "/" is dropped.
std::string SiteBaseFromEnvironment(const std::string& builtIn);

} // namespace ag
