/*
 * Passes request events on to the borrowed console window: byte counts go through unchanged, the
 * others become lines of text first.
 */
#include "common/cli/RequestLog.h"

#include "common/core/JobTexts.h"

namespace ag::cli {

void RequestLog::BytesReceived(std::size_t bytes) {
    window_.BytesReceived(bytes);
}

void RequestLog::TryEnded(const RequestRecord& record) {
    if (verbose_)
        window_.Note(texts::RequestLine(record));
}

void RequestLog::RetryWaiting(const RetryWait& wait) {
    // A live status gets this line even without verbose, unlike the line for a try's end.
    if (verbose_ || window_.Live())
        window_.Note(texts::RetryLine(wait.wait.count(), wait.tryNumber, wait.tries, wait.reason));
}

void RequestLog::CookiesLeftOut(const LeftOutCookies& cookies) {
    window_.Note(texts::CookiesLeftOut(cookies.host, cookies.names, cookies.limitBytes));
}

} // namespace ag::cli
