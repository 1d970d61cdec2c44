#pragma once

#include <string>
#include <string_view>

namespace ag::cli {

/// Where the command line writes its text: a standard stream of the process
/// (StandardStreams.h), or a string in tests. The programs write through it and never through
/// the C++ streams, whose start-up (std::cout, the locale's facets) maps almost half a
/// megabyte of libstdc++ that a download does not need.
class TextOutput {
public:
    virtual ~TextOutput() = default;

    /// Writes `text`; an output that holds text back hands it on at the next Flush.
    virtual void Write(std::string_view text) = 0;
    /// Hands on all that was written so far.
    virtual void Flush() = 0;

    /// Writes `text` and a line end as one piece, then flushes.
    void Line(std::string_view text) {
        std::string line(text);
        line += '\n';
        WriteNow(line);
    }
    /// Writes `text`, then flushes.
    void WriteNow(std::string_view text) {
        Write(text);
        Flush();
    }
};

} // namespace ag::cli
