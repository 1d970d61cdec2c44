#include "albumgrab-legacy/Http10Requests.h"

#include "common/core/Convert.h"
#include "common/core/Exceptions.h"
#include "common/core/JobTexts.h"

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
    std::vector<Request> started;
    getter_.GetParallel(
        width,
        [&]() -> std::optional<Http10Client::ParallelRequest> {
            std::optional<Request> request = next();
            if (!request)
                return std::nullopt;
            started.push_back(*request);
            return Http10Client::ParallelRequest{request->address, request->sink};
        },
        [&](int index, Http10Client::Outcome outcome) {
            const Request& request = started[static_cast<std::size_t>(index)];
            if (request.lastAddress != nullptr)
                *request.lastAddress = outcome.lastAddress;
            done(index, outcome.failure
                            ? outcome.failure
                            : Judge(request, outcome.status, outcome.statusText, outcome.tries));
        });
}

void Http10Requests::Fetch(const Request& request) {
    int status = 0;
    try {
        status = getter_.Get(request.address, *request.sink);
    } catch (...) {
        if (request.lastAddress != nullptr)
            *request.lastAddress = getter_.LastAddress();
        throw;
    }
    if (request.lastAddress != nullptr)
        *request.lastAddress = getter_.LastAddress();
    if (const std::exception_ptr failure =
            Judge(request, status, getter_.StatusText(), getter_.Tries()))
        std::rethrow_exception(failure);
}

std::exception_ptr Http10Requests::Judge(const Request& request, int status,
                                         const std::string& statusText, int tries) {
    // A final 3xx is a redirect that the component does not follow (304, say): no photo and
    // no page either.
    if (status < 300)
        return nullptr;
    // The code, then the server's reason phrase, which is cut as every text from the network.
    const std::size_t space = statusText.find(' ');
    const std::string phrase = space == std::string::npos ? "" : statusText.substr(space + 1);
    const std::string shown = ag::texts::WithTries(
        ag::IntToStr(status) + (phrase.empty() ? "" : " " + ag::texts::Shortened(phrase)), tries);
    if (request.kind == Kind::Photo)
        return std::make_exception_ptr(EPhotoStatus(shown));
    if (request.errorStatus != nullptr)
        *request.errorStatus = shown;
    return nullptr;
}

std::string Http10Requests::PhotoFailure(std::exception_ptr failure) const {
    try {
        std::rethrow_exception(failure);
    } catch (const ag::EInterrupted&) {
        throw; // the user asked the whole program to stop now
    } catch (const EHttpRequestError& request) {
        // The photo's line names its address already.
        return request.Reason();
    } catch (const ag::Exception& photoFailure) {
        return photoFailure.what();
    }
}

std::string Http10Requests::Refusal(const std::string& address) const {
    return getter_.Refusal(address);
}

} // namespace legacy
