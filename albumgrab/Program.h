#pragma once

#include "albumgrab/Version.h"

namespace albumgrab {

/// Name of the program and of its executable.
inline constexpr const char* kProgramName = "albumgrab";
/// Application title: the task-bar text and the caption of the error box.
inline constexpr const char* kTitle = "Albumgrab";
/// Built-in scheme and host of the photo-hosting site; ALBUMGRAB_SITE_BASE overrides it.
inline constexpr const char* kSiteBase = "http://photohost.example";

} // namespace albumgrab
