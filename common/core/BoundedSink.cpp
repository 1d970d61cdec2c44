/*
 * Forwards bytes to another sink and refuses a write that would exceed the byte limit.
 */
#include "common/core/BoundedSink.h"

#include <utility>

namespace ag {

BoundedSink::BoundedSink(ByteSink& inner, std::uint64_t limit, std::string tooLargeMessage)
    : inner_(inner), limit_(limit), tooLargeMessage_(std::move(tooLargeMessage)) {}

void BoundedSink::Write(const char* data, std::size_t size) {
    // Subtracting cannot wrap, as written_ never exceeds limit_; written_ + size could.
    if (size > limit_ - written_)
        throw ETooLargeError(tooLargeMessage_);
    inner_.Write(data, size);
    written_ += size;
}

void BoundedSink::Clear() {
    inner_.Clear();
    written_ = 0;
}

} // namespace ag
