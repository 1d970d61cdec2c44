/*
 * Runs requests strictly in turn: the next one is asked for only after the end of the previous one
 * has been told.
 */
#include "common/core/AlbumRequests.h"

namespace ag {

void FetchOneAtATime(const std::function<void(const AlbumRequests::Request&)>& fetch,
                     const AlbumRequests::Next& next, const AlbumRequests::Done& done) {
    for (int index = 0;; ++index) {
        const std::optional<AlbumRequests::Request> request = next();
        if (!request)
            return;
        std::exception_ptr failure;
        try {
            fetch(*request);
        } catch (...) {
            // Only fetch is guarded; what next or done throws leaves the loop.
            failure = std::current_exception();
        }
        done(index, failure);
    }
}

} // namespace ag
