#include "common/core/FileSystem.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace ag {

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDirectoryLevel(const std::string& path) {
    return ::mkdir(path.c_str(), 0777) == 0;
}

bool CreateDirectories(const std::string& path, std::string& reason) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path), error);
    if (DirectoryExists(path))
        return true;
    // A failure with no code of its own is a file in the way of the last level.
    reason = error ? error.message() : std::strerror(ENOTDIR);
    return false;
}

bool DirectoryWritable(const std::string& path, std::string& reason) {
    // access() asks the kernel, so a read-only file system counts; it creates nothing, so no
    // probe can be left behind in the user's folder.
    if (::access(path.c_str(), W_OK | X_OK) == 0)
        return true;
    reason = std::strerror(errno);
    return false;
}

std::string ExpandHomeFolder(const std::string& path) {
    if (path != "~" && !path.starts_with("~/"))
        return path;
    return QDir::homePath().toStdString() + path.substr(1);
}

void DeleteFileQuiet(const std::string& path) {
    (void)::unlink(path.c_str());
}

} // namespace ag
