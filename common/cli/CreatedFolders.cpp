#include "common/cli/CreatedFolders.h"

#include "common/core/FileSystem.h"
#include "common/core/PathText.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace ag::cli {

CreatedFolders::CreatedFolders(const std::string& folder) {
    if (folder.empty())
        return;
    std::string path = LexicallyNormal(ExpandHomeFolder(folder));
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    for (struct stat info; !path.empty() && path != "/"; path = ParentPath(path)) {
        // A name that exists in any form (a file, a dangling link), or that cannot be looked
        // at, is not the job's to remove.
        if (::lstat(path.c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR))
            break;
        missing_.push_back(path);
    }
}

void CreatedFolders::RemoveEmpty() const {
    // rmdir(2) removes only an empty folder.
    for (const std::string& folder : missing_)
        if (::rmdir(folder.c_str()) != 0)
            return;
}

} // namespace ag::cli
