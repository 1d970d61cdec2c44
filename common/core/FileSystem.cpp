#include "FileSystem.h"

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

void DeleteFileQuiet(const std::string& path) {
    (void)::unlink(path.c_str());
}

} // namespace ag
