#pragma once

#include "common/cli/TerminalCodeset.h"

#include <streambuf>
#include <string>

namespace ag::cli {

/// A stream buffer that takes UTF-8 text and hands it on to another stream buffer in a
/// terminal's codeset (TerminalCodeset::FromUtf8): all of it at every flush, and whenever much
/// has gathered without one, up to its last whole character.
class CodesetStreamBuf : public std::streambuf {
public:
    /// `target` and `codeset` must outlive the buffer.
    CodesetStreamBuf(std::streambuf& target, const TerminalCodeset& codeset)
        : target_(target), codeset_(codeset) {}
    ~CodesetStreamBuf() override { sync(); }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    /// Hands on all that has gathered, then flushes the target; -1 when the target fails.
    int sync() override;

private:
    /// Hands on what has gathered up to its last whole character; false when the target
    /// took less than it was given.
    bool HandOn(bool all);

    std::streambuf& target_;
    const TerminalCodeset& codeset_;
    std::string pending_;
};

} // namespace ag::cli
