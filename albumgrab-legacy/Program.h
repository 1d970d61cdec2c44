#pragma once

namespace legacy {

/// Name of the program and of its executable.
inline constexpr const char* kProgramName = "albumgrab-legacy";
/// Version shown in the window's caption and by --version.
inline constexpr const char* kVersion = "0.2";
/// Built-in scheme and host of the photo-hosting site; ALBUMGRAB_SITE_BASE overrides it.
inline constexpr const char* kSiteBase = "http://photohost.example";

} // namespace legacy
