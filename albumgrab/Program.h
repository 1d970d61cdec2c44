#pragma once

#include "albumgrab/Version.h"

#include <string>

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
/// The example album: one album of one user, which the window's two edits and the command
/// line's help show.
inline constexpr const char* kExampleLogin = "vasya";
inline constexpr const char* kExampleAlbum = "123456";

/// The example album's address on `site` (a scheme and host, no trailing "/").
inline std::string ExampleAlbum(const std::string& site) {
    return site + "/users/" + kExampleLogin + "/" + kExampleAlbum + "/";
}

} // namespace albumgrab
