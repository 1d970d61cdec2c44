#pragma once

#include "albumgrab-legacy/Http10Client.h"
#include "common/core/AlbumRequests.h"

namespace legacy {

/// The album run's requests through the legacy component: one at a time, or up to
/// Http10Client::kMaxParallel at once, each over a connection of its own. A photo whose final
/// status is 300 or above (an error, or a redirect the component does not follow, such as 304)
/// fails alone
/// ("HTTP <status>", with its tries), and so does one whose body is empty or larger than the photo
/// limit; every other failure, the photo file's included, ends the job. The component must
/// outlive the requests.
class Http10Requests : public ag::AlbumRequests {
public:
    explicit Http10Requests(Http10Client& getter) : getter_(getter) {}

    int MaxWidth() const override { return Http10Client::kMaxParallel; }
    void FetchMany(int width, const Next& next, const Done& done) override;
    std::string PhotoFailure(std::exception_ptr failure) const override;

private:
    void Fetch(const Request& request);
    /// The failure of a request of `kind` that ended with `status` after `tries`: none for an
    /// answer that gives what was asked for.
    static std::exception_ptr StatusFailure(Kind kind, int status, int tries);

    Http10Client& getter_;
};

} // namespace legacy
