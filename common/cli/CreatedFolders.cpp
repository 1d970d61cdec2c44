#include "common/cli/CreatedFolders.h"

#include "common/core/FileSystem.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace ag::cli {

CreatedFolders::CreatedFolders(const std::string& folder) {
    if (folder.empty())
        return;
    std::filesystem::path path = std::filesystem::path(ExpandHomeFolder(folder)).lexically_normal();
    if (!path.has_filename())
        path = path.parent_path();
    for (std::error_code error; !path.empty() && path.has_filename(); path = path.parent_path()) {
        // A name that exists in any form (a file, a dangling link) is not the job's to remove.
        if (std::filesystem::symlink_status(path, error).type() !=
            std::filesystem::file_type::not_found)
            break;
        missing_.push_back(path.string());
    }
}

void CreatedFolders::RemoveEmpty() const {
    // rmdir(2) removes only an empty folder.
    for (const std::string& folder : missing_)
        if (::rmdir(folder.c_str()) != 0)
            return;
}

} // namespace ag::cli
