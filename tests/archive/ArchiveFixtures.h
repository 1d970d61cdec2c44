#pragma once

#include "common/archive/DownloadArchive.h"

#include <QTemporaryDir>

#include <string>
#include <vector>

namespace archivetest {

/// Photo `i`'s key and record on one made-up site.
ag::archive::ArchiveKey KeyOf(int i);
ag::archive::ArchiveRecord RecordOf(int i);
/// Keys first..first+count-1.
std::vector<ag::archive::ArchiveKey> KeysOf(int first, int count);

/// Runs `sql` on the database at `path` through a connection of its own and gives the first
/// column of each row it returns, as text ("NULL" for none); "error: <message>" when it fails.
std::vector<std::string> Query(const std::string& path, const std::string& sql);

/// A private folder for a test's archives, removed with everything in it at the end.
class Scratch {
public:
    std::string Path(const std::string& name) const {
        return dir_.path().toStdString() + "/" + name;
    }

private:
    QTemporaryDir dir_;
};

} // namespace archivetest
