#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ag {

/// Text to signed 32-bit integer with the window library's rules: leading spaces are skipped,
/// one "+" or "-" may follow, then decimal digits, or hexadecimal ones after "$", "0x", "x"
/// or "X". Anything else, an empty text and a value beyond the 32-bit range throw
/// EConvertError("'<text>' is not a valid integer value").
std::int32_t StrToInt(std::string_view text);

/// Like StrToInt, but gives false instead of throwing.
bool TryStrToInt(std::string_view text, std::int32_t& value);

/// Plain decimal text, "-" in front of a negative number.
std::string IntToStr(std::int64_t value);

} // namespace ag
