#pragma once

#include "common/core/ByteSink.h"

#include <functional>
#include <string>

namespace ag {

/// The page fetch of both programs' jobs. Opens the page file at `path` in create mode
/// (EFCreateError when it cannot be created; `fetch` is not called then), lets `fetch` write
/// the page at `address` into it through a bound of kMaxPageBytes, and closes it in every
/// case. A page larger than the bound fails with ETooLargeError naming `address` as soon as
/// it passes the bound, so no more than that is ever written or read back. Whatever else
/// `fetch` throws goes on unchanged.
void FetchBoundedPage(const std::string& address, const std::string& path,
                      const std::function<void(ByteSink&)>& fetch);

} // namespace ag
