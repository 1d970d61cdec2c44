#include "common/transfer/SiteClient.h"

#include "common/core/Exceptions.h"

#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace ag {

SiteClient::SiteClient(std::unique_ptr<WirePolicy> wire) : wire_(std::move(wire)), engine_(*wire_) {
    engine_.SetHook([this] {
        if (pump_)
            pump_();
        if (abortCheck_ && abortCheck_())
            throw EInterrupted();
    });
}

SiteClient::~SiteClient() = default;

void SiteClient::SetTimeLimits(std::chrono::milliseconds connect, std::chrono::milliseconds stall,
                               std::chrono::milliseconds lowSpeedWindow) {
    engine_.SetTimeLimits({connect, stall, lowSpeedWindow});
}

void SiteClient::SetAbortCheck(std::function<bool()> check) {
    abortCheck_ = std::move(check);
}

void SiteClient::SetPump(std::function<void()> pump) {
    pump_ = std::move(pump);
}

void SiteClient::SetProxy(std::optional<std::string> proxy) {
    wire_->proxies_ = ProxyChoice(std::move(proxy));
}

void SiteClient::SetRetries(int retries, std::function<bool()> stopWaiting,
                            std::chrono::milliseconds total) {
    engine_.SetRetries(RetryRule(retries, total), std::move(stopWaiting));
}

void SiteClient::SetPacing(RequestEngine::Pacing pacing) {
    engine_.SetPacing(pacing);
}

void SiteClient::SetCookies(const std::vector<std::string>& lines) {
    engine_.SetCookies(lines);
}

void SiteClient::SetObserver(RequestObserver* observer) {
    engine_.SetObserver(observer);
}

void SiteClient::SetTrustedCertificates(std::string pemFile) {
    wire_->trustedCertificates_ = std::move(pemFile);
}

void SiteClient::FetchMany(int width, const Next& next, const Done& done) {
    if (width <= 1) {
        // One after another, each run alone to its end as the program's own fetch makes it.
        for (int index = 0;; ++index) {
            const std::optional<Request> request = next();
            if (!request)
                return;
            std::exception_ptr failure;
            try {
                FetchOne(*request);
            } catch (...) {
                failure = std::current_exception();
            }
            done(index, failure);
        }
    }
    // What each request, by index, needs once it has ended.
    std::vector<Request> started;
    engine_.RunParallel(
        width,
        [&]() -> std::optional<RequestEngine::Request> {
            std::optional<Request> request = next();
            if (!request)
                return std::nullopt;
            started.push_back(*request);
            return RequestEngine::Request{request->address,
                                          request->kind == Kind::Photo ? request->referer
                                                                       : wire_->PageReferer(),
                                          request->sink, request->lastAddress};
        },
        [&](int index, RequestEngine::Outcome outcome) {
            const Request& request = started[static_cast<std::size_t>(index)];
            done(index, outcome.failure ? outcome.failure : wire_->JudgeAnswer(request, outcome));
        });
}

std::string SiteClient::PhotoFailure(std::exception_ptr failure) const {
    try {
        std::rethrow_exception(failure);
    } catch (const EInterrupted&) {
        throw;
    } catch (const Exception& photoFailure) {
        return photoFailure.what();
    }
}

long SiteClient::ConnectionsOpened() const {
    return engine_.ConnectionsOpened();
}

} // namespace ag
