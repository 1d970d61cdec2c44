#pragma once

#include "albumgrab/HttpClient.h"
#include "common/core/AlbumRequests.h"

namespace albumgrab {

/// The album run's requests through the program's HttpClient: each as HttpClient::Fetch makes
/// it (one retry at the Location of a failed answer), a photo with its referring page as
/// Referer, a page with the Referer of the client's last request (HttpClient::LastReferer); N
/// at a time through HttpClient::GetParallel. Any ag::Exception of a photo but EInterrupted fails
/// that photo alone. The client must outlive the requests.
class ClientRequests : public ag::AlbumRequests {
public:
    explicit ClientRequests(HttpClient& getter) : getter_(getter) {}

    int MaxWidth() const override { return HttpClient::kMaxWidth; }
    void FetchMany(int width, const Next& next, const Done& done) override;
    std::string PhotoFailure(std::exception_ptr failure) const override;

private:
    void Fetch(const Request& request);

    HttpClient& getter_;
};

} // namespace albumgrab
