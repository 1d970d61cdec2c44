#pragma once

#include "common/transfer/Transfer.h"

#include <chrono>
#include <optional>
#include <string>

namespace ag {

/// When a failed try of a request is made again, and after how long. A failure is transient
/// when the server answered 5xx or 429, or the connection was refused, reset or dropped
/// (nothing or only part of the answer came), or a time limit passed; every other failure
/// (another 4xx, a name that does not resolve, a sink that failed, ...) is final.
class RetryRule {
public:
    /// Waits before the first, second, third ... retry: 1, 2, 4 ... s, at most kMaxBackoff.
    static constexpr std::chrono::seconds kMaxBackoff{30};
    /// A Retry-After of up to this many seconds is waited for; a longer one ends the tries.
    static constexpr std::chrono::seconds kMaxRetryAfter{60};

    /// At most `retries` tries after the first; 0 (the default) retries nothing.
    explicit RetryRule(int retries = 0) : retries_(retries < 0 ? 0 : retries) {}

    int Retries() const { return retries_; }

    /// True when `transfer`, ended, failed transiently.
    static bool IsTransient(const Transfer& transfer);

    /// The wait before retry number `retry` (1 for the first) of a request whose last try
    /// ended with the header `retryAfter` (delta-seconds; empty or a date: the backoff), or
    /// nothing when no such retry is made: past Retries(), or a Retry-After beyond
    /// kMaxRetryAfter.
    std::optional<std::chrono::milliseconds> DelayBefore(int retry,
                                                         const std::string& retryAfter) const;

private:
    int retries_;
};

} // namespace ag
