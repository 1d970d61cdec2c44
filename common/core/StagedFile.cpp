#include "common/core/StagedFile.h"

#include "common/core/Exceptions.h"
#include "common/core/FileNameRules.h"
#include "common/core/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ag {

namespace {

/// The process's file creation mask, read once (umask can only be read by setting it).
mode_t CreationMask() {
    static const mode_t mask = [] {
        const mode_t old = ::umask(022);
        ::umask(old);
        return old;
    }();
    return mask;
}

} // namespace

StagedFile::StagedFile(const std::string& target) : target_(target) {
    const std::size_t slash = target.rfind('/');
    const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    std::string name = target.substr(nameAt);
    // Hidden while it arrives; a name too long to take the additions is cut in the staging
    // file's name only, never inside a UTF-8 sequence.
    const std::size_t room = kMaxFileNameBytes - kStagingExtraBytes;
    if (name.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    const std::string staged = target.substr(0, nameAt) + "." + name + ".XXXXXX.part";
    std::vector<char> pattern(staged.begin(), staged.end());
    pattern.push_back('\0');
    const ExitCleanup::SignalsHeld held;
    const int fd = ::mkostemps(pattern.data(), 5, O_CLOEXEC);
    if (fd < 0)
        throw EFCreateError(target);
    staging_.assign(pattern.data());
    cleanup_ = std::make_unique<ExitCleanup>(staging_);
    // mkstemp makes the file private; a photo gets the permissions any new file would get.
    (void)::fchmod(fd, 0666 & ~CreationMask());
    sink_ = std::make_unique<FileSink>(fd, staging_);
}

StagedFile::~StagedFile() {
    if (!committed_) {
        sink_->Close();
        DeleteFileQuiet(staging_);
    }
}

void StagedFile::Write(const char* data, std::size_t size) {
    if (buffer_.size() + size > kBufferBytes) {
        Flush();
        if (size >= kBufferBytes) {
            sink_->Write(data, size);
            return;
        }
    }
    if (buffer_.capacity() < kBufferBytes)
        buffer_.reserve(kBufferBytes);
    buffer_.insert(buffer_.end(), data, data + size);
}

void StagedFile::Flush() {
    if (buffer_.empty())
        return;
    struct Emptied {
        std::vector<char>& buffer;
        ~Emptied() { buffer.clear(); }
    } emptied{buffer_};
    sink_->Write(buffer_.data(), buffer_.size());
}

void StagedFile::Clear() {
    buffer_.clear();
    sink_->Clear();
}

void StagedFile::Commit() {
    // A failed write leaves the staging file to the destructor, which removes it.
    Flush();
    sink_->Close();
    if (std::rename(staging_.c_str(), target_.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        DeleteFileQuiet(staging_);
        committed_ = true;
        throw EWriteError("Cannot write file " + target_ + ": " + reason);
    }
    committed_ = true;
    cleanup_->Release();
}

} // namespace ag
