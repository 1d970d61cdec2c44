#pragma once

#include <string>
#include <vector>

namespace faults {

/// Watches folders (not their subfolders) for anything done to their entries from the moment
/// it is made: a file or folder created, opened, read, written, changed, moved or deleted.
/// It sees what a before-and-after listing cannot: a file made and removed again, or a file
/// only read.
class FolderWatch {
public:
    /// Starts watching every folder in `folders`.
    explicit FolderWatch(const std::vector<std::string>& folders);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    /// False when the watch could not be set up.
    bool IsValid() const { return valid_; }

    /// What happened since the watch started, one text per event ("open secret.txt"), in
    /// order; empty when nothing did.
    std::vector<std::string> Events();

private:
    int fd_ = -1;
    bool valid_ = false;
    std::vector<std::string> folders_;
    std::vector<int> watches_;
};

} // namespace faults
