#include "albumgrab-legacy/Http10Requests.h"

#include "common/core/BoundedSink.h"
#include "common/core/Convert.h"
#include "common/core/Exceptions.h"
#include "common/core/JobTexts.h"
#include "common/core/PhotoFile.h"

#include <utility>
#include <vector>

namespace legacy {

namespace {

/// A photo's answer came whole with a final status that gives no photo.
class EPhotoStatus : public ag::Exception {
public:
    using Exception::Exception;
};

} // namespace

void Http10Requests::FetchMany(int width, const Next& next, const Done& done) {
    if (width <= 1) {
        ag::FetchOneAtATime([this](const Request& request) { Fetch(request); }, next, done);
        return;
    }
    // What each request, by index, needs once it has ended.
    std::vector<std::pair<Kind, std::string*>> started;
    getter_.GetParallel(
        width,
        [&]() -> std::optional<Http10Client::ParallelRequest> {
            const std::optional<Request> request = next();
            if (!request)
                return std::nullopt;
            started.emplace_back(request->kind, request->lastAddress);
            return Http10Client::ParallelRequest{request->address, request->sink};
        },
        [&](int index, Http10Client::Outcome outcome) {
            const auto& [kind, lastAddress] = started[static_cast<std::size_t>(index)];
            if (lastAddress != nullptr)
                *lastAddress = outcome.lastAddress;
            done(index, outcome.failure ? outcome.failure
                                        : StatusFailure(kind, outcome.status, outcome.tries));
        });
}

void Http10Requests::Fetch(const Request& request) {
    int status = 0;
    try {
        // An empty address goes to the component too, which refuses it: the job ends there.
        status = getter_.Get(request.address, *request.sink);
    } catch (...) {
        if (request.lastAddress != nullptr)
            *request.lastAddress = getter_.LastAddress();
        throw;
    }
    if (request.lastAddress != nullptr)
        *request.lastAddress = getter_.LastAddress();
    // A final 3xx is a redirect that the component does not follow (304, say): no photo
    // either. A page's body is read whatever its status.
    if (const std::exception_ptr failure = StatusFailure(request.kind, status, getter_.Tries()))
        std::rethrow_exception(failure);
}

std::exception_ptr Http10Requests::StatusFailure(Kind kind, int status, int tries) {
    if (kind == Kind::Photo && status >= 300)
        return std::make_exception_ptr(
            EPhotoStatus(ag::texts::WithTries("HTTP " + ag::IntToStr(status), tries)));
    return nullptr;
}

std::string Http10Requests::PhotoFailure(std::exception_ptr failure) const {
    try {
        std::rethrow_exception(failure);
    } catch (const EPhotoStatus& status) {
        return status.what();
    } catch (const ag::ETooLargeError& tooLarge) {
        // The answer came and is no photo to store, as an error status is not.
        return tooLarge.what();
    } catch (const ag::EEmptyAnswer& empty) {
        return empty.what();
    }
}

} // namespace legacy
