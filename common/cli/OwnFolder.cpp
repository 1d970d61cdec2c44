/*
 * Resolves paths against the running executable's folder; a failed read of its link gives an empty
 * string, not an exception.
 */
#include "common/cli/OwnFolder.h"

#include <filesystem>

namespace ag::cli {

std::string PathFromOwnFolder(const std::string& relativePath) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || self.empty())
        return {};
    return (self.parent_path() / relativePath).lexically_normal().string();
}

} // namespace ag::cli
