#include "common/cli/BoundedLineReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <unistd.h>

namespace ag::cli {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

} // namespace

BoundedLineReader::BoundedLineReader(int fd, std::size_t maxLineBytes)
    : fd_(fd), max_(maxLineBytes) {}

bool BoundedLineReader::Fill() {
    for (;;) {
        const ssize_t got = read(fd_, buffer_.data(), buffer_.size());
        if (got > 0) {
            begin_ = 0;
            end_ = static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0)
            return false;
        if (errno != EINTR) {
            error_ = errno;
            return false;
        }
    }
}

BoundedLineReader::Result BoundedLineReader::Next() {
    if (ended_)
        return error_ != 0 ? Result::Failed : Result::End;
    line_.clear();
    // The rest of a line that was too long is no line of its own.
    while (skipping_) {
        if (begin_ == end_ && !Fill()) {
            ended_ = true;
            return error_ != 0 ? Result::Failed : Result::End;
        }
        const auto* newline =
            static_cast<const char*>(std::memchr(buffer_.data() + begin_, '\n', end_ - begin_));
        if (newline == nullptr) {
            begin_ = end_;
        } else {
            begin_ = static_cast<std::size_t>(newline - buffer_.data()) + 1;
            skipping_ = false;
        }
    }
    ++number_;
    bool anyByte = false;
    for (;;) {
        if (begin_ == end_ && !Fill()) {
            ended_ = true;
            if (error_ != 0)
                return Result::Failed;
            if (!anyByte) {
                --number_;
                return Result::End;
            }
            break; // the last line, without a line end
        }
        anyByte = true;
        const char* start = buffer_.data() + begin_;
        const auto* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
        const std::size_t length =
            newline ? static_cast<std::size_t>(newline - start) : end_ - begin_;
        // Room for the cap, a "\r" of the line end and, before the first line's start is
        // known, a byte order mark.
        const std::size_t capacity = max_ + 1 + (atStart_ ? kByteOrderMark.size() : 0);
        const std::size_t taken = std::min(length, capacity - line_.size());
        line_.append(start, taken);
        begin_ += taken;
        const bool whole = taken == length && newline != nullptr;
        if (line_.size() >= kByteOrderMark.size() || whole)
            StripByteOrderMark();
        if (taken < length || line_.size() > max_ + 1) {
            // The rest of the line is left for the next call to pass over.
            skipping_ = !whole;
            begin_ += whole ? 1 : 0;
            line_.resize(max_);
            return Result::TooLong;
        }
        if (whole) {
            ++begin_;
            break;
        }
    }
    StripByteOrderMark();
    if (line_.ends_with('\r'))
        line_.pop_back();
    if (line_.size() > max_) {
        line_.resize(max_);
        return Result::TooLong;
    }
    return Result::Line;
}

void BoundedLineReader::StripByteOrderMark() {
    if (!atStart_)
        return;
    if (std::string_view(line_).starts_with(kByteOrderMark))
        line_.erase(0, kByteOrderMark.size());
    atStart_ = false;
}

} // namespace ag::cli
