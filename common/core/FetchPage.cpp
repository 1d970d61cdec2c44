/*
 * Fetches one page as a stream of a single request. PageRequest lends its bounded file and status
 * string to FetchMany by pointer, so it must outlive that call. A reported failure is held until
 * the file is closed, then thrown again.
 */
#include "common/core/FetchPage.h"

#include "common/core/JobTexts.h"
#include "common/core/PageLimit.h"

#include <utility>

namespace ag {

PageRequest::PageRequest(const std::string& address, const std::string& path)
    : address_(address), file_(path),
      bounded_(file_, kMaxPageBytes, texts::PageTooLarge(address, kMaxPageBytes)) {}

AlbumRequests::Request PageRequest::Request() {
    return AlbumRequests::Request{
        AlbumRequests::Kind::Page, address_, {}, &bounded_, nullptr, &errorStatus_};
}

std::string FetchPage(AlbumRequests& requests, const std::string& address,
                      const std::string& path) {
    PageRequest page(address, path);
    bool given = false;
    std::exception_ptr failure;
    requests.FetchMany(
        1,
        [&]() -> std::optional<AlbumRequests::Request> {
            // The first call finds false and gives the page; a later one finds true and ends the
            // stream.
            if (std::exchange(given, true))
                return std::nullopt;
            return page.Request();
        },
        [&](int, std::exception_ptr pageFailure) { failure = pageFailure; });
    page.Close();
    if (failure)
        std::rethrow_exception(failure);
    return page.ErrorStatus();
}

} // namespace ag
