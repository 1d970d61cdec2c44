#pragma once

#include "common/core/CharsetConverter.h"

#include <memory>
#include <string>
#include <string_view>

namespace ag::cli {

/// The character set that a terminal of the user's locale shows (nl_langinfo(CODESET)), and
/// the programs' UTF-8 text written in it. UTF-8 itself and ASCII (the C locale's
/// ANSI_X3.4-1968, in which the programs have always written UTF-8) need no conversion.
class TerminalCodeset {
public:
    /// For the codeset that iconv names `codeset` ("KOI8-R", "CP1251", "UTF-8"). One that
    /// iconv does not know converts nothing.
    explicit TerminalCodeset(const std::string& codeset);

    /// False when text is written as it stands.
    bool Converts() const { return converter_ != nullptr; }

    /// `text` in the codeset: each character as the codeset writes it, or transliterated as the
    /// locale says where the codeset lacks it ("«" as "<<", "…" as "..."), else "?"; a byte
    /// that is no part of well-formed UTF-8 (such as a file name the user typed in the
    /// codeset) as it stands. `text` itself when nothing is converted. One thread at a time.
    std::string FromUtf8(std::string_view text) const;

    /// `text`, well-formed UTF-8, with each character that the codeset lacks replaced by what
    /// FromUtf8 writes for it, still in UTF-8: what a terminal will show, for measuring its
    /// width before it is written ("«" becomes "<<"). `text` itself when nothing is converted.
    /// One thread at a time.
    std::string Shown(std::string_view text) const;

private:
    std::unique_ptr<CharsetConverter> converter_;
    /// The codeset back to UTF-8, opened by the first Shown.
    mutable std::unique_ptr<CharsetConverter> back_;
    std::string codeset_;
};

} // namespace ag::cli
