#pragma once

#include "common/cli/AlbumList.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ag::cli {

// The files that the command line reads before any request, each line by line within its cap
// (BoundedLineReader). A file that cannot be read gives a usage problem in the user's language
// (Tr) naming it; for a line too long, also the line's number and its start (Shortened, its
// passwords hidden, escaped as TerminalText does).

/// The lines of the cookies file at `path` (--cookies), without their line ends, or nothing
/// with why it cannot be read in `problem`: it cannot be opened or read, or it has a line
/// longer than kMaxCookieLineBytes.
std::optional<std::vector<std::string>> CookieLines(const std::string& path, std::string& problem);

/// The list of albums at `path` (-i; "-": standard input), read through once (AlbumList::Open),
/// or nothing with why it cannot be read in `problem`.
std::shared_ptr<AlbumList> OpenAlbumList(const std::string& path, std::string& problem);

} // namespace ag::cli
