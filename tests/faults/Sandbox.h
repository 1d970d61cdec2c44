#pragma once

#include "tests/faults/FaultScene.h"

#include <QTemporaryDir>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace faults {

/// A private folder for one job and the places around its destination that the job must not
/// touch:
///   <root>/dest/          the destination folder (or a file, when the scene says so)
///   <root>/sibling/       a folder beside it, holding a file
///   <root>/secret.txt     a file that a redirect to file:// points at
///   <root>/tmp/           the temporary folder (TMPDIR) where the job keeps its page file
/// TMPDIR points into the sandbox while it lives, and is given back afterwards.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    /// False when the folders could not be made.
    bool IsValid() const { return valid_; }
    /// The destination folder's path, without a final "/" (the job adds it).
    std::string Destination() const { return root_ + "/dest"; }
    std::string SecretFile() const { return root_ + "/secret.txt"; }
    /// The folders around the destination that no job may touch: the root (the destination's
    /// parent, with the secret file) and the sibling folder.
    std::vector<std::string> Surroundings() const { return {root_, root_ + "/sibling"}; }

    /// Makes the destination as the scene wants it: a folder holding the scene's existing
    /// files, or a file.
    void Prepare(const Scene& scene);

    /// Every file and folder under the root, except what lies inside the destination folder:
    /// relative path -> content ("<folder>" for a folder).
    std::map<std::string, std::string> OutsideDestination() const;
    /// Every entry of the destination folder: name -> content ("<folder>" for a folder).
    std::map<std::string, std::string> DestinationEntries() const;

private:
    QTemporaryDir dir_;
    std::string root_;
    bool valid_ = false;
    std::optional<std::string> savedTmpDir_;
};

} // namespace faults
