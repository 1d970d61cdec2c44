/*
 * Wires up one job; run_ is given layout_ and requests_, so both must stay declared before it.
 */
#include "albumgrab/AlbumJob.h"

#include <utility>

namespace albumgrab {

AlbumJob::AlbumJob(ag::JobInputs& inputs, ag::JobEvents& events, HttpClient& getter,
                   std::optional<std::string> siteBase)
    : layout_(inputs), requests_(getter), run_(inputs, events, layout_, requests_),
      siteBase_(std::move(siteBase)) {}

} // namespace albumgrab
