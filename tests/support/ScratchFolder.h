#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace agtest {

/// A folder of its own under /tmp, made when the object is, removed with all it holds when it
/// goes.
class ScratchFolder {
public:
    ScratchFolder() {
        char name[] = "/tmp/albumgrab-test-XXXXXX";
        if (mkdtemp(name) != nullptr)
            path_ = name;
    }
    ~ScratchFolder() {
        if (!path_.empty())
            std::filesystem::remove_all(path_);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    /// The folder's path, without a trailing "/"; empty when it could not be made.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace agtest
