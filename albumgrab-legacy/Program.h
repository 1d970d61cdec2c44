#pragma once

#include "albumgrab-legacy/Version.h"

#include <string>

namespace legacy {

/// Name of the program and of its executable.
inline constexpr const char* kProgramName = "albumgrab-legacy";
/// The Debian package that installs the window program (cmake/Install.cmake), which a user
/// of the command line alone (package albumgrab-legacy-cli) is told to install for the window.
inline constexpr const char* kWindowPackage = "albumgrab-legacy";
/// Scheme and host of the example album address in the window's album edit, which the user
/// overwrites (ALBUMGRAB_SITE_BASE, when set, stands there instead). No request is built on
/// it: a job takes its site from the album address.
inline constexpr const char* kExampleSite = "http://photohost.example";
/// The number of the example album, which the window's two edits and the command line's help
/// show.
inline constexpr const char* kExampleAlbum = "205177";

/// The example album's address on `site` (a scheme and host, no trailing "/").
inline std::string ExampleAlbum(const std::string& site) {
    return site + "/album.php?id=" + kExampleAlbum;
}

} // namespace legacy
