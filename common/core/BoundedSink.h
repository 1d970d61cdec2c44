#pragma once

#include "common/core/ByteSink.h"
#include "common/core/Exceptions.h"

#include <cstdint>
#include <string>

namespace ag {

/// A body grew past the bound of the BoundedSink it was written through. The message is the
/// one that the sink was given.
class ETooLargeError : public Exception {
public:
    using Exception::Exception;
};

/// Passes bytes on to another sink while their total since construction, or since the last
/// Clear(), stays within a bound. A write that would pass the bound passes nothing on and
/// throws ETooLargeError, which ends the fetch that writes; so the other sink never receives
/// more than the bound.
class BoundedSink : public ByteSink {
public:
    /// `inner` must outlive this sink. `tooLargeMessage` is the message of the failure.
    BoundedSink(ByteSink& inner, std::uint64_t limit, std::string tooLargeMessage);

    void Write(const char* data, std::size_t size) override;
    /// Empties the other sink and starts the count anew.
    void Clear() override;

    /// Bytes passed on since construction or the last Clear().
    std::uint64_t Written() const { return written_; }

private:
    ByteSink& inner_;
    std::uint64_t limit_;
    std::string tooLargeMessage_;
    std::uint64_t written_ = 0;
};

} // namespace ag
