#pragma once

#include "StringList.h"

#include <string>
#include <string_view>

namespace legacy {

/// `text` as lines: a line ends at CR, at LF or at CR LF, and a NUL byte ends the text. The
/// line ends are not part of the lines; a last line without an end is a line too, and an
/// end at the very end of the text makes no empty line after it.
ag::StringList SplitLines(std::string_view text);

/// The file at `path`, read whole as bytes, as lines (SplitLines). Throws ag::Exception
/// naming the path when the file cannot be opened or read.
ag::StringList ReadPageLines(const std::string& path);

} // namespace legacy
