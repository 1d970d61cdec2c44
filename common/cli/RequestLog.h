#pragma once

#include "common/cli/ConsoleWindow.h"
#include "common/core/RequestObserver.h"

namespace ag::cli {

/// The requests of a job as the command line shows them, through its console window: every
/// try's end as a line of its own when verbose (texts::RequestLine); every wait before a retry
/// (texts::RetryLine) when verbose or when the window's status is live; the cookies a request
/// went without (texts::CookiesLeftOut), always; and the bytes, for the live line's progress.
class RequestLog : public RequestObserver {
public:
    /// `window` must outlive the log.
    RequestLog(ConsoleWindow& window, bool verbose) : window_(window), verbose_(verbose) {}

    void BytesReceived(std::size_t bytes) override;
    void TryEnded(const RequestRecord& record) override;
    void RetryWaiting(const RetryWait& wait) override;
    void CookiesLeftOut(const LeftOutCookies& cookies) override;

private:
    ConsoleWindow& window_;
    bool verbose_;
};

} // namespace ag::cli
