#pragma once

#include "common/archive/DownloadArchive.h"

#include <QTemporaryDir>

#include <string>
#include <vector>

struct sqlite3;

namespace archivetest {

/// Photo `i`'s key and record on one made-up site.
ag::archive::ArchiveKey KeyOf(int i);
ag::archive::ArchiveRecord RecordOf(int i);
/// Keys first..first+count-1.
std::vector<ag::archive::ArchiveKey> KeysOf(int first, int count);

/// Runs `sql` on the database at `path` through a connection of its own and gives the first
/// column of each row it returns, as text ("NULL" for none); "error: <message>" when it fails.
std::vector<std::string> Query(const std::string& path, const std::string& sql);

/// A connection of its own that holds the write lock of the archive at `path` while it lives,
/// as another process that writes it does.
class WriteLock {
public:
    explicit WriteLock(const std::string& path);
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    bool Held() const { return held_; }
    /// Commits what it holds and lets the lock go.
    void Release();

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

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
