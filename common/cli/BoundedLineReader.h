#pragma once

#include "common/core/Limits.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ag::cli {

/// The longest line of a list of albums (-i) that is read, in bytes, its line end not counted.
inline constexpr std::size_t kMaxListLineBytes = limits::kListLineBytes;
/// The longest line of a cookies file (--cookies) that is read, in bytes, its line end not
/// counted: a cookie as large as browsers keep one (4 KiB) with its domain and path.
inline constexpr std::size_t kMaxCookieLineBytes = limits::kCookieLineBytes;

/// Reads the lines of a file descriptor one at a time, holding no more than one line of at most
/// a given length, whatever the size of the file: a line is ended by "\n" (a "\r" before it is
/// part of the line end), the last one also by the end of the file; a UTF-8 byte order mark at
/// the start of the file is no part of its first line. The descriptor is not owned; it is read
/// with read(2) from where it stands, and nothing else may read it while the reader does.
class BoundedLineReader {
public:
    enum class Result {
        Line,    ///< Text() holds the next line
        TooLong, ///< the next line is longer than the cap: Text() holds its first cap bytes
        End,     ///< no line is left
        Failed,  ///< the descriptor cannot be read: Error() says why
    };

    /// `maxLineBytes`: the cap, above 0.
    BoundedLineReader(int fd, std::size_t maxLineBytes);

    /// Reads the next line. After TooLong the next call reads the line after the long one;
    /// after End and Failed every call gives the same again.
    Result Next();

    /// The line that Next gave, without its line end.
    const std::string& Text() const { return line_; }
    /// The number of that line, from 1 (the line that Failed was reading at a failure).
    std::int64_t LineNumber() const { return number_; }
    /// The system's error number of the failure, after Failed.
    int Error() const { return error_; }

private:
    /// Fills the buffer when it is used up; false at the end of the file or at a failure.
    bool Fill();
    /// Drops a byte order mark that starts the first line, once that line's start is known.
    void StripByteOrderMark();

    int fd_;
    std::size_t max_;
    std::string line_;
    std::int64_t number_ = 0;
    int error_ = 0;
    bool atStart_ = true;
    bool ended_ = false;
    /// The rest of a line that was too long is still to be passed over.
    bool skipping_ = false;
    std::array<char, 64 * 1024> buffer_{};
    std::size_t begin_ = 0; ///< the first byte of buffer_ not read yet
    std::size_t end_ = 0;   ///< past the last byte that buffer_ holds
};

} // namespace ag::cli
