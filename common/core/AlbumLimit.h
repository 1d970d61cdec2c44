#pragma once

#include "common/core/Limits.h"

namespace ag {

/// Most photos that either job takes of one album, whatever count the album declares: the
/// album scan keeps no more links and titles, asks for no page after the one that gave them,
/// and counts the declared photos past it as not stored. A job's memory then depends on this
/// ceiling and the page limit, never on what a site declares.
inline constexpr int kMaxAlbumPhotos = limits::kAlbumPhotos;

} // namespace ag
