#include "common/core/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ag {

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool PathExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::optional<std::uint64_t> RegularFileSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDirectoryLevel(const std::string& path) {
    return ::mkdir(path.c_str(), 0777) == 0;
}

bool CreateDirectories(const std::string& path, std::string& reason) {
    // Level by level from the top, so that a level that cannot be made (a name too long, a
    // file in the way) leaves none of the levels above it that were made for it.
    std::vector<std::string> made;
    for (std::size_t end = path.find_first_not_of(kPathDelimiter); end < path.size();) {
        end = std::min(path.find(kPathDelimiter, end), path.size());
        const std::string level = path.substr(0, end);
        end = path.find_first_not_of(kPathDelimiter, end);
        if (DirectoryExists(level))
            continue;
        if (CreateDirectoryLevel(level)) {
            made.push_back(level);
            continue;
        }
        // Another process may have made the same level in the meantime.
        if (errno == EEXIST && DirectoryExists(level))
            continue;
        // A name that exists as no folder is a file in the way.
        const int error = errno == EEXIST ? ENOTDIR : errno;
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            (void)::rmdir(it->c_str());
        reason = std::strerror(error);
        return false;
    }
    return true;
}

std::string FileInTheWay(const std::string& path) {
    std::string level = path;
    while (level.size() > 1 && level.back() == kPathDelimiter)
        level.pop_back();
    // The root always exists as a folder, so the walk ends there at the latest.
    for (;;) {
        struct stat st {};
        if (::stat(level.c_str(), &st) == 0)
            return S_ISDIR(st.st_mode) ? std::string() : level;
        const auto cut = level.find_last_of(kPathDelimiter);
        if (cut == std::string::npos)
            return {};
        level.erase(cut == 0 ? 1 : cut);
    }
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
    // HOME as shells take it; the account's entry when it is unset or empty.
    std::string home;
    if (const char* variable = std::getenv("HOME"); variable && *variable)
        home = variable;
    else if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_dir)
        home = account->pw_dir;
    while (!home.empty() && home.back() == '/')
        home.pop_back();
    // A home of "/" (or none at all) is the root.
    if (home.empty())
        return path == "~" ? "/" : path.substr(1);
    return home + path.substr(1);
}

void DeleteFileQuiet(const std::string& path) {
    (void)::unlink(path.c_str());
}

} // namespace ag
