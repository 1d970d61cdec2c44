#pragma once

#include "common/cli/ProgramDescription.h"

namespace legacy {

/// albumgrab-legacy as its command line and its window are run by: its name, version,
/// options, how an album address names its album (AlbumIdOf: one whose query has no parameter
/// "id" beginning with a digit is bad usage), folder naming, no window title of its own, and
/// its client (Http10Client) and its page layout (LineLayout):
///   albumgrab-legacy [-q] [--skip-existing] [--site-base URL] ALBUM_ADDRESS FOLDER
///   albumgrab-legacy -h | --help | -V | --version
ag::cli::ProgramDescription Description();

} // namespace legacy
