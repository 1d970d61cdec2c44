#pragma once

#include "albumgrab/Version.h"

namespace albumgrab {

/// Name of the program and of its executable.
inline constexpr const char* kProgramName = "albumgrab";
/// The Debian package that installs the window program (cmake/Install.cmake), which a user
/// of the command line alone (package albumgrab-cli) is told to install for the window.
inline constexpr const char* kWindowPackage = "albumgrab";
/// Application title: the task-bar text and the caption of the error box.
inline constexpr const char* kTitle = "Albumgrab";
/// Scheme and host of the example album address in the window's album edit, which the user
/// overwrites (ALBUMGRAB_SITE_BASE, when set, stands there instead). No request is built on
/// it: a job takes its site from the album address.
inline constexpr const char* kExampleSite = "http://photohost.example";

} // namespace albumgrab
