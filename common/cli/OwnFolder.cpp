/*
 * Builds paths from the folder of the running executable, independent of the current directory.
 */
#include "common/cli/OwnFolder.h"

#include "common/core/PathText.h"

#include <climits>
#include <unistd.h>

namespace ag::cli {

std::string PathFromOwnFolder(const std::string& relativePath) {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self);
    // readlink adds no terminator and cuts a long path silently, so a full buffer may hold a
    // truncated one and counts as failure.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof self)
        return {};
    if (!relativePath.empty() && relativePath.front() == '/')
        return LexicallyNormal(relativePath);
    const std::string folder = ParentPath(std::string_view(self, static_cast<std::size_t>(length)));
    return LexicallyNormal(folder + (folder.ends_with('/') ? "" : "/") + relativePath);
}

} // namespace ag::cli
