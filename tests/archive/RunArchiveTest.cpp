#include "common/archive/RunArchive.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using ag::PageLayout;
using ag::archive::ArchiveKey;
using ag::archive::ArchiveRecord;
using ag::archive::KeySource;
using ag::archive::RunArchive;

/// A store in memory that counts its look-ups.
class MemoryStore : public ag::archive::DownloadArchive {
public:
    const std::string& Name() const override { return name_; }
    std::vector<bool> Contains(const std::vector<ArchiveKey>& keys) override {
        ++lookUps;
        asked.insert(asked.end(), keys.begin(), keys.end());
        std::vector<bool> known;
        for (const ArchiveKey& key : keys)
            known.push_back(held.count(key) > 0);
        return known;
    }
    void Record(const ArchiveRecord& record) override {
        records.push_back(record);
        held.insert(record.key);
    }

    int lookUps = 0;
    std::vector<ArchiveKey> asked;
    std::set<ArchiveKey> held;
    std::vector<ArchiveRecord> records;

private:
    std::string name_ = "memory";
};

PageLayout::Photo PhotoOf(const std::string& image, const std::string& page) {
    return PageLayout::Photo{image, page, "name", ""};
}

TEST(RunArchive, KeysAlbumgrabPhotosByTheirPageAndLegacyOnesByTheirImage) {
    MemoryStore store;
    RunArchive current(store, "albumgrab", KeySource::PhotoPage);
    RunArchive legacy(store, "albumgrab-legacy", KeySource::ImageAddress);
    const PageLayout::Photo photo =
        PhotoOf("http://h.example/photo/1.jpg", "http://H.example:81/users/a/1/1/?do=full");
    current.Record("http://h.example/users/a/1/", photo, "One.jpg", 10);
    legacy.Record("http://h.example/album.php?id=1", photo, "One.jpg", 10);
    ASSERT_EQ(store.records.size(), 2u);
    EXPECT_EQ(store.records[0].key, ArchiveKey("albumgrab", "h.example", "/users/a/1/1/?do=full"));
    EXPECT_EQ(store.records[1].key, ArchiveKey("albumgrab-legacy", "h.example", "/photo/1.jpg"));
    EXPECT_EQ(store.records[0].fileName, "One.jpg");
    EXPECT_EQ(store.records[0].bytes, 10u);
}

TEST(RunArchive, LooksUpAPageInOneCallAndNeverAsksForAPhotoWithoutAKey) {
    MemoryStore store;
    RunArchive archive(store, "albumgrab", KeySource::PhotoPage);
    archive.Record("http://h.example/a/", PhotoOf("", "http://h.example/p/2"), "2.jpg", 1);
    const std::vector<bool> known =
        archive.Known({PhotoOf("", "http://h.example/p/1"), PhotoOf("http://h.example/i/2", ""),
                       PhotoOf("", "http://h.example/p/2")});
    EXPECT_EQ(known, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(store.lookUps, 1);
    EXPECT_EQ(store.asked.size(), 2u);
    EXPECT_EQ(archive.Known({PhotoOf("x", "")}), std::vector<bool>{false});
    EXPECT_EQ(store.lookUps, 1) << "nothing to ask";
    archive.Record("http://h.example/a/", PhotoOf("x", ""), "x.jpg", 1);
    EXPECT_EQ(store.records.size(), 1u) << "a photo without a key is not recorded";
}

TEST(RunArchive, RecordsTheAlbumWithoutItsPassword) {
    MemoryStore store;
    RunArchive archive(store, "albumgrab-legacy", KeySource::ImageAddress);
    archive.Record("http://ann:s3cret@h.example/album.php?id=1", PhotoOf("http://h.example/i", ""),
                   "i.jpg", 5);
    ASSERT_EQ(store.records.size(), 1u);
    EXPECT_EQ(store.records[0].album, "http://ann:***@h.example/album.php?id=1");
}

} // namespace
