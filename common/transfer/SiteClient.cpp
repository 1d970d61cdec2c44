#include "common/transfer/SiteClient.h"

#include "common/core/Exceptions.h"

#include <algorithm>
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
    // What each request, by index, needs once it has ended.
    std::vector<Request> started;
    // Width 1 is the same run, one request after another in the order `next` gives them.
    engine_.RunParallel(
        std::max(width, 1),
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
