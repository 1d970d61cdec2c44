#pragma once

#include "albumgrab-legacy/Http10Client.h"
#include "common/core/AlbumRequests.h"

namespace legacy {

/// The album run's requests through the legacy component: one at a time, or up to
/// Http10Client::kMaxWidth at once, each over a connection of its own. A photo fails alone
/// whatever fails: a final status of 300 or above (an error, or a redirect the component does
/// not follow, such as 304), told as the answer's status line ("404 Not Found", with its
/// tries); a body that is empty or larger than the photo limit; a request that gets no answer
/// or whose address cannot be requested (EHttpRequestError::Reason); its file. Only a stop at
/// once (ag::EInterrupted) and what is no ag::Exception end the job. A page's body is read
/// whatever its status; one of 300 or above is told as the request's errorStatus. The
/// component must outlive the requests.
class Http10Requests : public ag::AlbumRequests {
public:
    explicit Http10Requests(Http10Client& getter) : getter_(getter) {}

    int MaxWidth() const override { return Http10Client::kMaxWidth; }
    void FetchMany(int width, const Next& next, const Done& done) override;
    std::string PhotoFailure(std::exception_ptr failure) const override;
    std::string Refusal(const std::string& address) const override;

private:
    void Fetch(const Request& request);
    /// Tells `request` how its answer of `status` (`statusText` as the server sent it) after
    /// `tries` ended: the failure of a photo whose status gives none, or a page's errorStatus.
    static std::exception_ptr Judge(const Request& request, int status,
                                    const std::string& statusText, int tries);

    Http10Client& getter_;
};

} // namespace legacy
