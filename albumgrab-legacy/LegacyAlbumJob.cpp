/*
 * Wires the job together: the album run keeps references to the layout and requests members, which
 * are declared before it.
 */
#include "albumgrab-legacy/LegacyAlbumJob.h"

#include <utility>

namespace legacy {

LegacyAlbumJob::LegacyAlbumJob(ag::JobInputs& inputs, ag::JobEvents& events, Http10Client& getter,
                               std::optional<std::string> siteBase)
    : requests_(getter), run_(inputs, events, layout_, requests_), siteBase_(std::move(siteBase)) {}

} // namespace legacy
