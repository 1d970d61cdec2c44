#pragma once

#include <string>
#include <vector>

namespace ag::cli {

/// The folders that a job may create for FOLDER: those of its path (a leading "~/" taken as
/// the home folder) that do not exist when the watch is made. RemoveEmpty removes those of them
/// that are still empty, so that a job that failed leaves behind no folder that it made and
/// nothing else put anything in.
class CreatedFolders {
public:
    explicit CreatedFolders(const std::string& folder);

    /// Removes the missing folders, the deepest first, each only while it is empty; stops at the
    /// first that is not (or that cannot be removed).
    void RemoveEmpty() const;

    /// The missing folders, deepest first.
    const std::vector<std::string>& Missing() const { return missing_; }

private:
    std::vector<std::string> missing_;
};

} // namespace ag::cli
