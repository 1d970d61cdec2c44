#pragma once

#include "albumgrab-legacy/Version.h"

namespace legacy {

/// Name of the program and of its executable.
inline constexpr const char* kProgramName = "albumgrab-legacy";
/// Built-in scheme and host of the photo-hosting site; ALBUMGRAB_SITE_BASE overrides it.
inline constexpr const char* kSiteBase = "http://photohost.example";

} // namespace legacy
