#pragma once

#include "common/core/ByteSink.h"
#include "common/core/ExitCleanup.h"
#include "common/core/FileSink.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace ag {

/// A file that appears at its target path only once it is complete. The bytes go to a private,
/// hidden file beside the target, ".<target's name>.<six random characters>.part" (the name cut
/// at a character boundary where the whole would pass kMaxFileNameBytes); Commit() renames it
/// over the target in one step. Destroyed without Commit(), it removes the staging file, so a
/// failed download leaves nothing behind and never touches a file that was already at the
/// target. Until then the staging file is also in the ExitCleanup table, so a process ended at
/// once from a signal handler removes it.
///
/// Bytes are gathered into kBufferBytes before they are written, so that a photo of that size
/// takes one write however small the pieces it arrives in; a failed write (a full disk, a
/// file-size limit) is therefore thrown by the Write that fills the buffer or by Commit.
class StagedFile : public ByteSink {
public:
    /// Throws EFCreateError naming `target` when the staging file cannot be created (a missing
    /// or read-only folder, a folder path that is a file).
    explicit StagedFile(const std::string& target);
    ~StagedFile() override;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    void Write(const char* data, std::size_t size) override;
    void Clear() override;
    /// Closes the staging file and renames it to the target, replacing any file there.
    /// Throws EWriteError when that fails (the staging file is then removed).
    void Commit();

    const std::string& Target() const { return target_; }
    const std::string& StagingPath() const { return staging_; }

    /// As large as a full read of a request (RequestEngine::kReadSize): such a piece goes to
    /// the file at once, and the buffer, resident while the photo arrives, gathers only
    /// smaller ones.
    static constexpr std::size_t kBufferBytes = 64 * 1024;
    /// Bytes that the staging file's name adds to the target's: ".", ".XXXXXX" and ".part".
    static constexpr std::size_t kStagingExtraBytes = 1 + 7 + 5;

private:
    /// Writes out what the buffer holds and empties it, also when the write fails.
    void Flush();

    std::string target_;
    std::string staging_;
    std::unique_ptr<FileSink> sink_;
    std::unique_ptr<ExitCleanup> cleanup_;
    std::vector<char> buffer_;
    bool committed_ = false;
};

} // namespace ag
