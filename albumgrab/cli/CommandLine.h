#pragma once

#include "common/cli/ProgramDescription.h"

namespace albumgrab {

/// albumgrab as its command line and its window are run by: its name, version, options,
/// album example, folder naming and window title, its client (HttpClient) and its page
/// layout (RegexLayout):
///   albumgrab [-q] [--skip-existing] [--site-base URL] ALBUM_ADDRESS FOLDER
///   albumgrab -h | --help | -V | --version
ag::cli::ProgramDescription Description();

} // namespace albumgrab
