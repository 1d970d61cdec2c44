#pragma once

#include "common/core/Limits.h"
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
    static constexpr std::chrono::seconds kMaxBackoff = limits::kRetryBackoff;
    /// A Retry-After of up to this many seconds is waited for; a longer one ends the tries.
    static constexpr std::chrono::seconds kMaxRetryAfter = limits::kRetryAfter;

    /// No try of a request starts once this long has passed since its first try.
    static constexpr std::chrono::minutes kMaxTotal = limits::kRetryTotal;

    /// At most `retries` tries after the first (0, the default, retries nothing), and none that
    /// would start `total` or later after the first.
    explicit RetryRule(int retries = 0, std::chrono::milliseconds total = kMaxTotal)
        : retries_(retries < 0 ? 0 : retries), total_(total) {}

    int Retries() const { return retries_; }
    std::chrono::milliseconds Total() const { return total_; }

    /// True when `transfer`, ended, failed transiently.
    static bool IsTransient(const Transfer& transfer);

    /// The wait before retry number `retry` (1 for the first) of a request whose last try
    /// ended with the header `retryAfter` (delta-seconds; empty or a date: the backoff), its
    /// first try `sinceFirstTry` ago, or nothing when no such retry is made: past Retries(), a
    /// Retry-After beyond kMaxRetryAfter, or a retry that would start Total() or later after
    /// the first try.
    std::optional<std::chrono::milliseconds>
    DelayBefore(int retry, const std::string& retryAfter,
                std::chrono::steady_clock::duration sinceFirstTry = {}) const;

private:
    int retries_;
    std::chrono::milliseconds total_;
};

} // namespace ag
