#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace ag::cli {

/// Makes std::cout and std::cerr write the programs' UTF-8 text in the codeset of the locale's
/// character type (TerminalCodeset), for the rest of the process, and the C library's own
/// messages (strerror, and with it every system error text) come in UTF-8 like every other
/// text of the programs, whatever the locale's codeset. Called once, at start, once the
/// locale's character type is set; without it the streams write UTF-8 as it stands.
void WriteStandardStreamsInLocaleCodeset();

/// `utf8` as std::cout and std::cerr write it: for text that reaches them by other means (the
/// notices that a signal handler writes, made once before).
std::string InStandardStreamsCodeset(std::string_view utf8);

/// `utf8`, the programs' own text, as std::cout and std::cerr will show it, still in UTF-8
/// (TerminalCodeset::Shown): for laying it out to a width before it is written.
std::string AsStandardStreamsShowIt(std::string_view utf8);

/// Standard output taking bytes as they stand, unconverted, in step with std::cout: for what
/// must reach it as it is on disk (the file names of a photo list).
std::ostream& StandardOutputBytes();

} // namespace ag::cli
