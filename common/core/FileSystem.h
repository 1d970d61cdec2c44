#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ag {

/// The platform's path delimiter, which every folder text ends in once a job has started.
inline constexpr char kPathDelimiter = '/';

/// True for an existing regular file (or a link to one); false for a folder or nothing.
bool FileExists(const std::string& path);
/// True when anything is at `path` (a link followed).
bool PathExists(const std::string& path);
/// The size in bytes of the regular file at `path` (a link followed); nothing for a folder, a
/// device or nothing at all.
std::optional<std::uint64_t> RegularFileSize(const std::string& path);
/// True for an existing folder.
bool DirectoryExists(const std::string& path);
/// Creates one folder level; the parent must exist. False when it could not be created.
bool CreateDirectoryLevel(const std::string& path);
/// Creates `path` with every missing parent folder. True when it exists as a folder
/// afterwards; otherwise false with the system's reason in `reason` (a file in the way, no
/// permission, a name too long), and none of the folders it made is left.
bool CreateDirectories(const std::string& path, std::string& reason);
/// The level of `path` that stands in its way as no folder: the deepest existing one of
/// `path` and its parents (trailing "/" ignored) when that is a file, a device or a link to
/// one; empty when it is a folder, or when no level of a relative path exists.
std::string FileInTheWay(const std::string& path);
/// True when the process may create files in the folder `path` (write and search
/// permission, a file system that is not read-only); otherwise false with the system's
/// reason in `reason`. Leaves nothing behind.
bool DirectoryWritable(const std::string& path, std::string& reason);
/// `path` with a leading "~" (the whole text, or followed by "/") replaced by the user's home
/// folder (HOME, else the account's entry, else the root); any other text unchanged ("~user/"
/// included).
std::string ExpandHomeFolder(const std::string& path);
/// Removes a file; a failure is ignored.
void DeleteFileQuiet(const std::string& path);

} // namespace ag
