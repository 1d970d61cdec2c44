/*
 * Builds a throwaway folder tree for a test and reads it back as maps that can be compared before
 * and after a job. The constructor lays out the surroundings and redirects TMPDIR for the whole
 * process; Prepare then adds the destination. Setup results accumulate in valid_, so one failure
 * sticks and skips the later steps.
 */
#include "tests/faults/Sandbox.h"

#include "tests/support/TestFiles.h"

#include <cstdlib>
#include <filesystem>

namespace faults {

namespace {

namespace fs = std::filesystem;

using agtest::ReadFile;
using agtest::WriteFile;

constexpr const char* kFolderMark = "<folder>";

} // namespace

Sandbox::Sandbox() : root_(dir_.path().toStdString()) {
    // Copied before the setenv below, which may invalidate the pointer.
    if (const char* old = std::getenv("TMPDIR"))
        savedTmpDir_ = old;
    std::error_code error;
    valid_ = dir_.isValid() && fs::create_directory(root_ + "/sibling", error) &&
             fs::create_directory(root_ + "/tmp", error) &&
             WriteFile(root_ + "/sibling/keep.txt", "a neighbour's file\n") &&
             WriteFile(SecretFile(), "SECRET: no photo may ever hold this\n");
    ::setenv("TMPDIR", (root_ + "/tmp").c_str(), 1);
}

Sandbox::~Sandbox() {
    // An unset TMPDIR is not the same as an empty one, hence the optional.
    if (savedTmpDir_)
        ::setenv("TMPDIR", savedTmpDir_->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

void Sandbox::Prepare(const Scene& scene) {
    if (scene.destinationFileContent) {
        valid_ = valid_ && WriteFile(Destination(), *scene.destinationFileContent);
        return;
    }
    std::error_code error;
    // Also false for a folder that already exists, so preparing a folder scene twice makes the
    // sandbox invalid.
    valid_ = valid_ && fs::create_directory(Destination(), error);
    for (const auto& [name, content] : scene.existing)
        valid_ = valid_ && WriteFile(fs::path(Destination()) / name, content);
}

std::map<std::string, std::string> Sandbox::OutsideDestination() const {
    std::map<std::string, std::string> entries;
    const fs::path destination(Destination());
    for (auto it = fs::recursive_directory_iterator(root_);
         it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = fs::relative(it->path(), root_).string();
        // The destination folder keeps its own "dest" entry; only the descent is stopped.
        if (it->is_directory()) {
            entries[relative] = kFolderMark;
            if (it->path() == destination)
                it.disable_recursion_pending();
        } else {
            entries[relative] = ReadFile(it->path());
        }
    }
    return entries;
}

std::map<std::string, std::string> Sandbox::DestinationEntries() const {
    std::map<std::string, std::string> entries;
    std::error_code error;
    // With the error code, a missing destination or a regular file gives an empty map, not an
    // exception.
    for (const auto& entry : fs::directory_iterator(Destination(), error))
        entries[entry.path().filename().string()] =
            entry.is_directory() ? kFolderMark : ReadFile(entry.path());
    return entries;
}

} // namespace faults
