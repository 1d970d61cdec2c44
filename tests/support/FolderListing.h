#pragma once

#include <string>
#include <vector>

namespace agtest {

/// Whether a listing gives the files whose name starts with a dot.
enum class HiddenFiles { Listed, Left };

/// Names of the files in `folder` (no folders), sorted by their bytes; empty when the folder
/// does not exist or cannot be read.
std::vector<std::string> FileNames(const std::string& folder,
                                   HiddenFiles hidden = HiddenFiles::Listed);

/// Names of every entry of `folder` (files, folders, hidden ones), sorted by their bytes.
/// Throws std::filesystem::filesystem_error when the folder does not exist or cannot be read:
/// an empty listing always means a folder that is there and empty.
std::vector<std::string> EntryNames(const std::string& folder);

} // namespace agtest
