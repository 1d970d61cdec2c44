#include "common/core/BoundedPageFetch.h"

#include "common/core/BoundedSink.h"
#include "common/core/FileSink.h"
#include "common/core/JobTexts.h"
#include "common/core/PageLimit.h"

namespace ag {

void FetchBoundedPage(const std::string& address, const std::string& path,
                      const std::function<void(ByteSink&)>& fetch) {
    // The file is closed when `file` goes out of scope: on success and on every failure.
    FileSink file(path);
    BoundedSink bounded(file, kMaxPageBytes, texts::PageTooLarge(address, kMaxPageBytes));
    fetch(bounded);
}

} // namespace ag
