#include "tests/postgres/PgArchiveFixtures.h"

namespace pgtest {

using ag::archive::ArchiveKey;
using ag::archive::ArchiveRecord;

ArchiveKey KeyOf(int i) {
    return ArchiveKey("albumgrab", "photos.example", "/photo/" + std::to_string(i) + "?size=l");
}

ArchiveRecord RecordOf(int i) {
    ArchiveRecord record{KeyOf(i), "http://user:***@photos.example/album/1",
                         "photo " + std::to_string(i) + ".jpg",
                         static_cast<std::uint64_t>(1000 + i), std::chrono::system_clock::now()};
    return record;
}

std::vector<ArchiveKey> KeysOf(int first, int count) {
    std::vector<ArchiveKey> keys;
    for (int i = first; i < first + count; ++i)
        keys.push_back(KeyOf(i));
    return keys;
}

ag::archive::ArchiveOptions ShortLimits() {
    ag::archive::ArchiveOptions options;
    options.connectTimeout = std::chrono::seconds(3);
    options.queryTimeout = std::chrono::seconds(5);
    return options;
}

void MakeRole(const std::string& name, const std::string& password) {
    // Two sessions that make the same role at once: the later one meets the catalogue's key.
    agtest::SharedPgServer().Execute("DO $$BEGIN CREATE ROLE " + name + " LOGIN PASSWORD '" +
                                     password +
                                     "'; EXCEPTION WHEN duplicate_object OR unique_violation "
                                     "THEN NULL; END$$");
}

FreshDatabase::FreshDatabase() : name_(agtest::SharedPgServer().CreateDatabase()) {}

std::string FreshDatabase::Address() const {
    return agtest::SharedPgServer().Address(name_);
}

std::unique_ptr<ag::archive::DownloadArchive>
FreshDatabase::Open(const ag::archive::ArchiveOptions& options) const {
    return ag::archive::OpenDownloadArchive(Address(), options);
}

std::string FreshDatabase::Value(const std::string& sql) const {
    return agtest::SharedPgServer().Execute(sql, name_);
}

} // namespace pgtest
