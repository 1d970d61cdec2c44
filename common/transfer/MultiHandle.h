#pragma once

// libcurl's own name for its handle type, repeated so that users of this header need none of
// libcurl's headers.
typedef void CURLM;

namespace ag {

/// Owns one libcurl multi handle: made on construction, cleaned up on destruction. The multi
/// handle holds the connections that its transfers keep alive, so they outlive any one
/// transfer. Every easy handle must be taken out of it before it goes.
class MultiHandle {
public:
    /// Throws std::bad_alloc when libcurl cannot make a handle.
    MultiHandle();
    ~MultiHandle();
    MultiHandle(const MultiHandle&) = delete;
    MultiHandle& operator=(const MultiHandle&) = delete;

    CURLM* get() const { return multi_; }

private:
    CURLM* multi_;
};

} // namespace ag
