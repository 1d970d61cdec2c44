#pragma once

#include <string>
#include <string_view>

namespace ag {

/// Windows-1251 bytes (the site's pages) to UTF-8 (file names, window texts). The one byte
/// that the code page leaves undefined becomes U+FFFD.
std::string Cp1251ToUtf8(std::string_view bytes);

/// UTF-8 to Windows-1251 bytes; characters that the code page lacks become "?". Used to build
/// pages in the code page (the sample site, the tests).
std::string Utf8ToCp1251(std::string_view utf8);

} // namespace ag
