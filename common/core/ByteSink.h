#pragma once

#include <cstddef>

namespace ag {

/// Where a fetch writes a response body, byte for byte, as it arrives.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    /// Appends `size` bytes. Throws EWriteError when they cannot be written.
    virtual void Write(const char* data, std::size_t size) = 0;
    /// Empties the sink, so that what follows is all it holds.
    virtual void Clear() = 0;
};

} // namespace ag
