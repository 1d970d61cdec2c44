#include "common/core/TempPageFile.h"

#include "common/core/Exceptions.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace ag {

namespace {

/// The folder for page files: TMPDIR when the user set one, else the user's private runtime
/// folder (in memory, so emptying the file for every page costs no disk work), else /tmp. The
/// folder is taken as named (made absolute, without "." or ".." steps or a trailing "/") and
/// never swapped for another: a TMPDIR that names a missing folder must fail the job.
std::string PageFolder() {
    namespace fs = std::filesystem;
    const char* tmpdir = std::getenv("TMPDIR");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    fs::path folder = "/tmp";
    if (tmpdir && *tmpdir)
        folder = tmpdir;
    else if (runtime && *runtime && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode))
        folder = runtime;
    std::error_code error;
    const fs::path absolute = fs::absolute(folder, error);
    std::string clean = (error ? folder : absolute).lexically_normal().string();
    while (clean.size() > 1 && clean.back() == '/')
        clean.pop_back();
    return clean;
}

constexpr char kName[] = "albumgrab-page-XXXXXX.tmp";
constexpr int kSuffixLength = 4; // ".tmp"

} // namespace

TempPageFile::TempPageFile() {
    const std::string folder = PageFolder();
    const std::string pattern = folder + (folder.ends_with('/') ? "" : "/") + kName;
    std::string name = pattern;
    // Made owner-only (0600) and opened exclusively, so no other user can take the name first.
    const int fd = ::mkstemps(name.data(), kSuffixLength);
    if (fd < 0)
        throw EFCreateError(pattern);
    // Only the name is needed: every fetch opens the file anew in create mode.
    ::close(fd);
    path_ = std::move(name);
    cleanup_ = std::make_unique<ExitCleanup>(path_);
}

TempPageFile::~TempPageFile() {
    Remove();
}

void TempPageFile::Remove() {
    if (!cleanup_)
        return;
    ::unlink(path_.c_str());
    cleanup_.reset();
}

} // namespace ag
