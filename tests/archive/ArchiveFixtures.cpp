#include "tests/archive/ArchiveFixtures.h"

#include <sqlite3.h>

namespace archivetest {

ag::archive::ArchiveKey KeyOf(int i) {
    return ag::archive::ArchiveKey("albumgrab", "photos.example",
                                   "/users/ann/1/photo/" + std::to_string(i) + "/");
}

ag::archive::ArchiveRecord RecordOf(int i) {
    return ag::archive::ArchiveRecord{KeyOf(i), "http://ann:***@photos.example/users/ann/1/",
                                      "Photo " + std::to_string(i) + ".jpg",
                                      static_cast<std::uint64_t>(1000 + i),
                                      std::chrono::system_clock::from_time_t(1'800'000'000)};
}

std::vector<ag::archive::ArchiveKey> KeysOf(int first, int count) {
    std::vector<ag::archive::ArchiveKey> keys;
    for (int i = first; i < first + count; ++i)
        keys.push_back(KeyOf(i));
    return keys;
}

std::vector<std::string> Query(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        rows.push_back(std::string("error: ") + sqlite3_errmsg(db));
        sqlite3_close(db);
        return rows;
    }
    sqlite3_busy_timeout(db, 5000);
    char* error = nullptr;
    const auto row = [](void* out, int, char** values, char**) {
        static_cast<std::vector<std::string>*>(out)->push_back(values[0] ? values[0] : "NULL");
        return 0;
    };
    if (sqlite3_exec(db, sql.c_str(), row, &rows, &error) != SQLITE_OK) {
        rows.push_back(std::string("error: ") + (error ? error : "?"));
        sqlite3_free(error);
    }
    sqlite3_close(db);
    return rows;
}

WriteLock::WriteLock(const std::string& path) {
    sqlite3_open(path.c_str(), &db_);
    held_ = sqlite3_exec(db_,
                         "BEGIN IMMEDIATE; INSERT INTO photos VALUES "
                         "('albumgrab', 'held.example', '/p', '', 'held.jpg', 1, '')",
                         nullptr, nullptr, nullptr) == SQLITE_OK;
}

WriteLock::~WriteLock() {
    sqlite3_close(db_);
}

void WriteLock::Release() {
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
}

} // namespace archivetest
