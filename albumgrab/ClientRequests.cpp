/*
 * Passes the album run's requests to the HTTP client, one after another or several at once, and
 * sorts a photo's failure into a text for that photo or an exception that goes on to the caller.
 */
#include "albumgrab/ClientRequests.h"

#include "common/core/Exceptions.h"

namespace albumgrab {

void ClientRequests::FetchMany(int width, const Next& next, const Done& done) {
    if (width <= 1) {
        ag::FetchOneAtATime([this](const Request& request) { Fetch(request); }, next, done);
        return;
    }
    getter_.GetParallel(
        width,
        [&]() -> std::optional<HttpClient::ParallelRequest> {
            const std::optional<Request> request = next();
            if (!request)
                return std::nullopt;
            // The client's last Referer is read when this request is handed out, not when the
            // batch begins, so a page takes the value current at that moment.
            const bool photo = request->kind == Kind::Photo;
            return HttpClient::ParallelRequest{request->address,
                                               photo ? request->referer : getter_.LastReferer(),
                                               request->sink, request->lastAddress};
        },
        done);
}

void ClientRequests::Fetch(const Request& request) {
    // Copied: the request replaces the client's last Referer as it starts.
    const std::string referer =
        request.kind == Kind::Photo ? request.referer : getter_.LastReferer();
    getter_.Fetch(request.address, *request.sink, referer, request.lastAddress);
}

// Rethrows the failure to sort it by type. EInterrupted must be caught before the general
// ag::Exception, or an interrupt would become a mere photo failure; an exception of any other type
// also leaves this method.
std::string ClientRequests::PhotoFailure(std::exception_ptr failure) const {
    try {
        std::rethrow_exception(failure);
    } catch (const ag::EInterrupted&) {
        throw; // the user asked the whole program to stop now
    } catch (const ag::Exception& photoFailure) {
        return photoFailure.what();
    }
}

} // namespace albumgrab
