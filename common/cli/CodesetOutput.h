#pragma once

#include "common/cli/TerminalCodeset.h"
#include "common/cli/TextOutput.h"

#include <string>

namespace ag::cli {

/// An output that takes UTF-8 text and hands it on to another output in a terminal's codeset
/// (TerminalCodeset::FromUtf8): all of it at every flush, and whenever much has gathered
/// without one, up to its last whole character.
class CodesetOutput : public TextOutput {
public:
    /// `target` and `codeset` must outlive the output.
    CodesetOutput(TextOutput& target, const TerminalCodeset& codeset)
        : target_(target), codeset_(codeset) {}
    ~CodesetOutput() override { Flush(); }

    void Write(std::string_view text) override;
    /// Hands on all that has gathered, then flushes the target.
    void Flush() override;

private:
    /// Hands on what has gathered, up to its last whole character unless `all`.
    void HandOn(bool all);

    TextOutput& target_;
    const TerminalCodeset& codeset_;
    std::string pending_;
};

} // namespace ag::cli
