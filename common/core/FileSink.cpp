#include "common/core/FileSink.h"

#include "common/core/Exceptions.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ag {

namespace {

void WriteAll(int fd, const char* data, std::size_t size, const std::string& path) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw EWriteError("Cannot write file " + path + ": " + std::strerror(errno));
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

} // namespace

FileSink::FileSink(const std::string& path) : path_(path) {
    // A file that is there is replaced by a new one with its permissions rather than truncated:
    // emptying a file that holds data makes ext4 flush it to disk on close, which costs
    // milliseconds for every page of an album. O_EXCL keeps a link planted in between from
    // being followed.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0)
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    else
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0)
        throw EFCreateError(path);
}

FileSink::~FileSink() {
    Close();
}

void FileSink::Write(const char* data, std::size_t size) {
    if (fd_ < 0)
        throw EWriteError("Cannot write file " + path_ + ": closed");
    WriteAll(fd_, data, size, path_);
}

void FileSink::Clear() {
    if (fd_ < 0)
        throw EWriteError("Cannot write file " + path_);
    // An empty file is left as it is: truncating even an empty file makes ext4 flush what is
    // written after it to disk on close, a wait for every photo of an album.
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && st.st_size == 0 && ::lseek(fd_, 0, SEEK_CUR) == 0)
        return;
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0)
        throw EWriteError("Cannot write file " + path_);
}

void FileSink::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

} // namespace ag
