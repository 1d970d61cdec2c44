#include "tests/support/FolderListing.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace agtest {

namespace {

namespace fs = std::filesystem;

/// The names of the entries that `keep` takes, sorted.
template <typename Keep>
std::vector<std::string> Listed(fs::directory_iterator entries, const Keep& keep) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : entries)
        if (keep(entry))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

std::vector<std::string> FileNames(const std::string& folder, HiddenFiles hidden) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error)
        return {};
    return Listed(std::move(entries), [hidden](const fs::directory_entry& entry) {
        std::error_code unreadable;
        // Anything but a folder counts as a file, as a link to one or a special file does.
        if (entry.is_directory(unreadable))
            return false;
        return hidden == HiddenFiles::Listed || !entry.path().filename().string().starts_with('.');
    });
}

std::vector<std::string> EntryNames(const std::string& folder) {
    return Listed(fs::directory_iterator(folder), [](const fs::directory_entry&) { return true; });
}

} // namespace agtest
