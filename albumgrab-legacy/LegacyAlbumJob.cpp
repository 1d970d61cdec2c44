#include "albumgrab-legacy/LegacyAlbumJob.h"

#include <utility>

namespace legacy {

LegacyAlbumJob::LegacyAlbumJob(ag::JobInputs& inputs, ag::JobEvents& events, Http10Client& getter,
                               std::optional<std::string> siteBase)
    : run_(inputs, events, layout_, getter), siteBase_(std::move(siteBase)) {}

} // namespace legacy
