#pragma once

#include <string>

namespace ag {

/// The platform's path delimiter, which every folder text ends in once a job has started.
inline constexpr char kPathDelimiter = '/';

/// True for an existing regular file (or a link to one); false for a folder or nothing.
bool FileExists(const std::string& path);
/// True for an existing folder.
bool DirectoryExists(const std::string& path);
/// Creates one folder level; the parent must exist. False when it could not be created.
bool CreateDirectoryLevel(const std::string& path);
/// Removes a file; a failure is ignored.
void DeleteFileQuiet(const std::string& path);

} // namespace ag
