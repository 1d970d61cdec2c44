#pragma once

#include "common/core/AlbumRequests.h"
#include "common/core/BoundedSink.h"
#include "common/core/FileSink.h"

#include <string>

namespace ag {

/// One album page on its way into its page file: the file at `path` opened in create mode
/// (EFCreateError when it cannot be, and no request is made then), written through a bound of
/// kMaxPageBytes: a larger page fails with ETooLargeError naming its address as soon as it
/// passes the bound, so no more than that is ever written or read back.
class PageRequest {
public:
    PageRequest(const std::string& address, const std::string& path);
    PageRequest(const PageRequest&) = delete;
    PageRequest& operator=(const PageRequest&) = delete;

    /// The request to give AlbumRequests::FetchMany; it refers to this object.
    AlbumRequests::Request Request();
    /// Closes the page file, once the request has ended.
    void Close() { file_.Close(); }
    const std::string& Address() const { return address_; }
    /// The status of an answer read although it gives no page (AlbumRequests::Request::
    /// errorStatus); empty when it gave a page.
    const std::string& ErrorStatus() const { return errorStatus_; }

private:
    std::string address_;
    FileSink file_;
    BoundedSink bounded_;
    std::string errorStatus_;
};

/// The page fetch of both programs: the page at `address` fetched alone through `requests` into
/// the page file at `path` (as PageRequest), the file closed in every case. Returns the status
/// of an answer read although it gives no page, empty when it gave one. Whatever the request
/// throws goes on unchanged.
std::string FetchPage(AlbumRequests& requests, const std::string& address, const std::string& path);

} // namespace ag
