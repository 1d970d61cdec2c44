#pragma once

#include <string>
#include <string_view>

namespace ag {

/// Windows-1251 bytes (the site's pages) to UTF-8 (file names, window texts), by iconv. The one
/// byte that the code page leaves undefined (0x98) becomes the C1 control U+0098, as Windows
/// reads it.
std::string Cp1251ToUtf8(std::string_view bytes);

/// UTF-8 to Windows-1251 bytes, by iconv; characters that the code page lacks, and bytes that
/// are not UTF-8, become "?". Used to build
/// pages in the code page (the sample site, the tests).
std::string Utf8ToCp1251(std::string_view utf8);

} // namespace ag
