#pragma once

#include <string>

namespace agtest {

/// The whole content of the file at `path`, byte for byte; empty when it cannot be read.
std::string ReadFile(const std::string& path);

/// Writes `bytes` to the file at `path` as they stand, replacing what it held; false when the
/// file could not be written.
bool WriteFile(const std::string& path, const std::string& bytes);

} // namespace agtest
