#pragma once

#include "albumgrab-legacy/BodyFileHttp.h"
#include "common/core/AlbumRequests.h"

namespace legacy {

/// The album run's requests through the legacy component, one at a time: `Body` names the
/// request's file while it runs and after it. A photo whose final status is 300 or above (an
/// error, or a redirect the component does not follow, such as 304) fails alone ("HTTP
/// <status>", with its tries), and so does one whose body is empty or larger than the photo
/// limit; every other failure, the photo file's included, ends the job. The component must
/// outlive the requests.
class BodyFileRequests : public ag::AlbumRequests {
public:
    explicit BodyFileRequests(BodyFileHttp& getter) : getter_(getter) {}

    int MaxWidth() const override { return 1; }
    void FetchMany(int width, const Next& next, const Done& done) override;
    std::string PhotoFailure(std::exception_ptr failure) const override;

private:
    void Fetch(const Request& request);

    BodyFileHttp& getter_;
};

} // namespace legacy
