#pragma once

#include "common/cli/TextOutput.h"

#include <string>
#include <string_view>

namespace ag::cli {

/// Makes StandardOutputText and StandardErrorText write the programs' UTF-8 text in the
/// codeset of the locale's character type (TerminalCodeset), for the rest of the process, and
/// the C library's own messages (strerror, and with it every system error text) come in UTF-8
/// like every other text of the programs, whatever the locale's codeset. Called once, at
/// start, once the locale's character type is set; without it the outputs write UTF-8 as it
/// stands.
void WriteStandardStreamsInLocaleCodeset();

/// Standard output for the programs' text, through the C library's stdout (buffered as it
/// buffers it).
TextOutput& StandardOutputText();
/// Standard error for the programs' text, through the C library's stderr (unbuffered).
TextOutput& StandardErrorText();

/// `utf8` as the standard outputs write it: for text that reaches them by other means (the
/// notices that a signal handler writes, made once before).
std::string InStandardStreamsCodeset(std::string_view utf8);

/// `utf8`, the programs' own text, as the standard outputs will show it, still in UTF-8
/// (TerminalCodeset::Shown): for laying it out to a width before it is written.
std::string AsStandardStreamsShowIt(std::string_view utf8);

/// Standard output taking bytes as they stand, unconverted, in step with StandardOutputText:
/// for what must reach it as it is on disk (the file names of a photo list).
TextOutput& StandardOutputBytes();

} // namespace ag::cli
