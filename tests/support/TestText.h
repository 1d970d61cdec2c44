#pragma once

#include <string>
#include <vector>

namespace agtest {

/// The lines of `text`, each without its "\n"; a last line without one counts, an empty text
/// has none.
std::vector<std::string> LinesOf(const std::string& text);

} // namespace agtest
