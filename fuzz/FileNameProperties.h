#pragma once

#include <string>

namespace agfuzz {

/// Aborts (Fail) unless `name` is a sound bare file name for a photo: not empty, not hidden
/// (no leading "."), valid UTF-8, short enough that the name, ".jpg" and the staging suffix
/// fit the file system's limit, and free of path separators, control characters (C0, DEL and
/// C1) and the other characters that the file name rules forbid.
void RequireSoundFileName(const std::string& name);

} // namespace agfuzz
