#pragma once

#include <string>

namespace albumgrab {

/// The whole file read as text: every CR byte dropped, the first Ctrl-Z byte and a zero
/// byte end the text. The empty text when the file cannot be opened.
std::string ReadWholeFile(const std::string& path);

} // namespace albumgrab
