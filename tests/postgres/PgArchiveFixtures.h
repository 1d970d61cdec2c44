#pragma once

#include "common/archive/DownloadArchive.h"
#include "common/archive/OpenDownloadArchive.h"
#include "tests/support/PgTestServer.h"

#include <memory>
#include <string>
#include <vector>

namespace pgtest {

/// Photo `i`'s key and record on one made-up site.
ag::archive::ArchiveKey KeyOf(int i);
ag::archive::ArchiveRecord RecordOf(int i);
/// Keys first..first+count-1.
std::vector<ag::archive::ArchiveKey> KeysOf(int first, int count);

/// Limits short enough for a test to see them pass.
ag::archive::ArchiveOptions ShortLimits();

/// A role of the shared test server that may log in with `password` (a text without quotes),
/// made unless there is one: tests that run at once may each ask for it.
void MakeRole(const std::string& name, const std::string& password);

/// A database of the shared test server for one test: empty at the start.
class FreshDatabase {
public:
    FreshDatabase();
    const std::string& Name() const { return name_; }
    /// Its address with the superuser's login.
    std::string Address() const;
    std::unique_ptr<ag::archive::DownloadArchive>
    Open(const ag::archive::ArchiveOptions& options = ShortLimits()) const;
    /// The first column of `sql`'s first row, run as the superuser.
    std::string Value(const std::string& sql) const;

private:
    std::string name_;
};

} // namespace pgtest
