#include "common/transfer/RetryRule.h"

#include <curl/curl.h>

#include <algorithm>

namespace ag {

bool RetryRule::IsTransient(const Transfer& transfer) {
    switch (transfer.Ended()) {
    case Transfer::End::Done: {
        const int code = transfer.Status().code;
        return code == 429 || (code >= 500 && code <= 599);
    }
    case Transfer::End::ConnectTimedOut:
    case Transfer::End::Stalled:
    case Transfer::End::HeaderLate:
    case Transfer::End::Trickled:
        return true;
    case Transfer::End::Failed:
        switch (transfer.CurlCode()) {
        case CURLE_COULDNT_CONNECT: // refused
        case CURLE_SEND_ERROR:      // reset while sending
        case CURLE_RECV_ERROR:      // reset while receiving
        case CURLE_GOT_NOTHING:     // closed before any answer
        case CURLE_PARTIAL_FILE:    // closed before the whole body
        case CURLE_OPERATION_TIMEDOUT:
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}

std::optional<std::chrono::milliseconds>
RetryRule::DelayBefore(int retry, const std::string& retryAfter,
                       std::chrono::steady_clock::duration sinceFirstTry) const {
    if (retry < 1 || retry > retries_)
        return std::nullopt;
    std::chrono::milliseconds delay;
    if (!retryAfter.empty() && std::all_of(retryAfter.begin(), retryAfter.end(),
                                           [](char c) { return c >= '0' && c <= '9'; })) {
        // Ten digits and more are far past the bound, and would not fit a number.
        if (retryAfter.size() > 9)
            return std::nullopt;
        const std::chrono::seconds asked{std::stol(retryAfter)};
        if (asked > kMaxRetryAfter)
            return std::nullopt;
        delay = asked;
    } else {
        // 1 s doubled for each retry before this one; the shift stays small enough not to wrap.
        const auto backoff = std::chrono::seconds(1LL << std::min(retry - 1, 5));
        delay = std::min<std::chrono::milliseconds>(backoff, kMaxBackoff);
    }
    if (sinceFirstTry + delay >= total_)
        return std::nullopt;
    return delay;
}

} // namespace ag
