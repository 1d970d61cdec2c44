#pragma once

#include "common/core/Exceptions.h"

#include <string>
#include <utility>

namespace legacy {

/// A request got no usable answer: the address is empty, has no host, or is not http (https
/// included); the name did not resolve; the connection was refused, broke, or passed a time
/// limit; a redirect chain was too long or led off http. The message names the address and
/// the failure; Reason() says the failure alone, in Russian, for a line that names the address
/// itself (a photo's).
class EHttpRequestError : public ag::Exception {
public:
    /// An empty `reason` gives the message as the reason.
    explicit EHttpRequestError(const std::string& message, std::string reason = {})
        : Exception(message), reason_(reason.empty() ? message : std::move(reason)) {}

    const std::string& Reason() const { return reason_; }

private:
    std::string reason_;
};

} // namespace legacy
