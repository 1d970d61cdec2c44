#include "common/core/TempPageFile.h"

#include "common/core/Exceptions.h"
#include "common/core/PathText.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace ag {

namespace {

/// The folder for page files: TMPDIR when the user set one, else /tmp. Not the user's runtime
/// folder (XDG_RUNTIME_DIR): that one is for small files of running programs, often in a
/// memory of a few per cent of the machine's, and page files run to the page limit each. The
/// folder is taken as named (made absolute, without "." or ".." steps or a trailing "/") and
/// never swapped for another: a TMPDIR that names a missing folder must fail the job.
std::string PageFolder() {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string folder = tmpdir && *tmpdir ? tmpdir : "/tmp";
    // A relative folder is taken from the working folder, when that can be read.
    char working[PATH_MAX];
    if (folder.front() != '/' && ::getcwd(working, sizeof working) != nullptr)
        folder = std::string(working) + '/' + folder;
    std::string clean = LexicallyNormal(folder);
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
    const ExitCleanup::SignalsHeld held;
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
