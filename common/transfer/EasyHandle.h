#pragma once

// libcurl's own name for its handle type, repeated so that users of this header need none of
// libcurl's headers.
typedef void CURL;

namespace ag {

/// Owns one libcurl easy handle: made on construction, cleaned up on destruction. The handle
/// carries one request's options; whoever runs a transfer on it sets them.
class EasyHandle {
public:
    /// Throws std::bad_alloc when libcurl cannot make a handle.
    EasyHandle();
    ~EasyHandle();
    EasyHandle(const EasyHandle&) = delete;
    EasyHandle& operator=(const EasyHandle&) = delete;

    CURL* get() const { return easy_; }

private:
    CURL* easy_;
};

} // namespace ag
