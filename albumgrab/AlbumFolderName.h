#pragma once

#include <string>

namespace albumgrab {

/// The name of an album's own folder: "<login>_<album number>" made an ag::FolderName (no
/// control character, no byte that is not UTF-8, never hidden) for an album address of the
/// form <site>/users/<login>/<album number>/ (the last "/" may be left out; no query, no
/// fragment); empty for any other address.
std::string AlbumFolderName(const std::string& albumAddress);

} // namespace albumgrab
