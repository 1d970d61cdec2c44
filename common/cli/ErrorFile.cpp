/*
 * Appends a record to a text file for each album it is given: a "#" line with the time, exit
 * status and reason, then the address and, if there is one, the folder. AppendAlbum builds the
 * record and reports a failure on err; Append opens the file on first use and keeps the descriptor
 * until the destructor. Check can be called beforehand to learn whether appending looks possible,
 * without creating the file. Both return 0 or a system error number.
 */
#include "common/cli/ErrorFile.h"

#include "common/cli/ExitStatus.h"
#include "common/cli/InfoJsonWriter.h"
#include "common/cli/Messages.h"
#include "common/cli/TerminalText.h"
#include "common/core/AddressPassword.h"
#include "common/core/FileNameRules.h"
#include "common/core/FileSystem.h"
#include "common/core/PathText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ag::cli {

namespace {

bool HoldsPassword(const std::string& address) {
    return WithoutPassword(address) != address;
}

} // namespace

// The reason loses its passwords, but the address is written whole, which is why Append limits who
// may read the file.
std::string ErrorFileRecordText(const ErrorFileRecord& record) {
    std::string text = "# " + IsoUtcTime(record.time) + " exit " +
                       std::to_string(record.exitStatus) + ": " +
                       TerminalText(WithoutPasswords(record.reason)) + "\n" + record.address;
    if (!record.folder.empty())
        text += "\t" + record.folder;
    return text + "\n";
}

std::string ListFolderName(const std::string& folder) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    // "/a/b//" gives "b". A name without a slash is taken whole, as npos + 1 wraps to 0, and "/"
    // leaves an empty name.
    const std::string name = path.substr(path.rfind('/') + 1);
    return name.empty() ? std::string() : FolderName(name);
}

ErrorFile::ErrorFile(const std::string& path) : given_(path), path_(ExpandHomeFolder(path)) {}

ErrorFile::~ErrorFile() {
    if (fd_ >= 0)
        close(fd_);
}

int ErrorFile::Check() const {
    const int fd = open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
        close(fd);
        return 0;
    }
    // Only a file that does not exist yet goes on to the folder test, where the question is
    // whether it could be created.
    if (errno != ENOENT)
        return errno;
    std::string folder = ParentPath(LexicallyNormal(path_));
    if (folder.empty())
        folder = ".";
    return access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

int ErrorFile::Append(const ErrorFileRecord& record) {
    const bool secret = HoldsPassword(record.address);
    if (fd_ < 0) {
        fd_ = open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY,
                   secret ? 0600 : 0666);
        if (fd_ < 0)
            return errno;
    }
    struct stat status {};
    // The mode given to open counts only for a new file, so an existing one is narrowed here
    // before the address is written: 0644 becomes 0600. Repeated for each such record, since
    // earlier ones may have created the file with a wider mode. Devices and pipes keep their mode.
    if (secret && fstat(fd_, &status) == 0 && S_ISREG(status.st_mode) &&
        (status.st_mode & 077) != 0 && fchmod(fd_, status.st_mode & 07700) != 0)
        return errno;
    const std::string text = ErrorFileRecordText(record);
    ssize_t written = 0;
    do
        written = write(fd_, text.data(), text.size());
    while (written < 0 && errno == EINTR);
    if (written < 0)
        return errno;
    // A short write is not continued but reported as a full disk.
    return static_cast<std::size_t>(written) == text.size() ? 0 : ENOSPC;
}

void AppendAlbum(ErrorFile& file, int exitStatus, const std::string& reason,
                 const std::string& address, const std::string& folder, TextOutput& err) {
    const int error =
        file.Append({std::chrono::system_clock::now(), exitStatus, reason, address, folder});
    if (error != 0)
        // TRANSLATORS: the file as given, then the system's reason.
        err.Line(TerminalText(Format(Tr("cannot append to the error file '%s': %s"),
                                     file.Path().c_str(), std::strerror(error))));
}

std::string StoppedReason(int exitStatus) {
    switch (exitStatus) {
    case kExitTerminated:
        return Tr("stopped by SIGTERM");
    case kExitHangUp:
        return Tr("stopped by SIGHUP");
    default:
        return Tr("stopped by Ctrl-C");
    }
}

std::string NotRunReason() {
    return Tr("not run: the list was stopped before it");
}

} // namespace ag::cli
