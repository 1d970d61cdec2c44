#pragma once

#include "common/cli/TextOutput.h"

#include <string>

namespace agtest {

/// A text output that keeps in memory what reaches it, as written; str() gives it all.
class StringOutput : public ag::cli::TextOutput {
public:
    void Write(std::string_view text) override { text_.append(text); }
    /// Counted, so that a test can see when an output is flushed.
    void Flush() override { ++flushes_; }

    const std::string& str() const { return text_; }
    int Flushes() const { return flushes_; }

private:
    std::string text_;
    int flushes_ = 0;
};

} // namespace agtest
