#pragma once

#include "StringList.h"

#include <string>
#include <string_view>

namespace albumgrab {

/// The file name (UTF-8, no folder, no extension) for a photo title as the page has it
/// (Windows-1251 bytes), unique among `taken` with letter case ignored. The title is decoded,
/// made a bare file name (ag::BareFileName), and, when that name is taken, given the first
/// free counter after the number it ends with ("Sea" -> "Sea1", "Sea 5" -> "Sea6",
/// "2006" -> "2007", "IMG_0001" -> "IMG_0002"). The same titles in the same order always
/// give the same names. Never fails.
std::string MakeUniqueName(std::string_view title, const ag::StringList& taken);

} // namespace albumgrab
