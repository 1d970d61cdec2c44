#pragma once

#include "common/core/Limits.h"

#include <cstdint>

namespace ag {

/// Largest album page, in bytes, that either job takes. A real album page is some hundred
/// kilobytes, and one that lists 100,000 photos about 15 MiB. A page past the limit ends the
/// job; the limit is enforced while the body streams into the page file (BoundedSink), so a
/// page is never held in memory, nor kept on disk, beyond it.
inline constexpr std::uint64_t kMaxPageBytes = limits::kPageBytes;

} // namespace ag
