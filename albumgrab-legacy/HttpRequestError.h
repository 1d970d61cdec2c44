#pragma once

#include "common/core/Exceptions.h"

namespace legacy {

/// A request got no usable answer: the address is empty, has no host, or is not http (https
/// included); the name did not resolve; the connection was refused, broke, or passed a time
/// limit; a redirect chain was too long or led off http. The message names the address and
/// the failure.
class EHttpRequestError : public ag::Exception {
public:
    using Exception::Exception;
};

} // namespace legacy
