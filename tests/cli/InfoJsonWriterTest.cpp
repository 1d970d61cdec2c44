/*
 * Runs the info.json writer through whole runs in a temporary folder and compares what it leaves
 * on disk with expected JSON. A run has a fixed order: construct the writer with the start facts,
 * announce photos with Found, report their ends, then call Finish, after which the file is parsed
 * back. Table rows check the "photos" array; separate tests check the run's own fields, how many
 * photos wait in memory, and what the folder holds before Finish, after it and without it. The
 * same folder fixture serves the tests of DigestOfFile, which compare size and SHA-256 with known
 * values.
 */
#include "common/cli/InfoJsonWriter.h"
#include "common/cli/FileDigest.h"
#include "common/core/Exceptions.h"

#include "tests/support/CaseName.h"
#include "tests/support/FolderListing.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using ag::cli::InfoJsonWriter;
using agtest::PrintTo;
using nlohmann::json;

// A start, an end and a few photos as a run tells them, each row's photos then read back from
// the file; the writer is told of each photo's end in the row's order, which need not be the
// album's.

ag::PhotoFacts Facts(int number, std::string title = "t") {
    return {number, std::move(title), "p" + std::to_string(number) + ".jpg",
            "http://h/photo/" + std::to_string(number) + ".jpg",
            "http://h/users/" + std::to_string(number)};
}

using Step = std::function<void(InfoJsonWriter&)>;

struct WriterCase {
    const char* name;
    std::vector<ag::PhotoFacts> found;
    // Each step calls the writer itself, so a row can report ends out of order, report one photo
    // twice, name a number that was not found, or leave photos without an end.
    std::vector<Step> ends;
    /// The "photos" array that the file must hold.
    const char* photos;
};

// The SHA-256 of the three bytes "abc", as the Abc digest row checks with a real file. EveryState
// passes it with the size 3 and spells it out again in its expected JSON, so the two must change
// together.
constexpr const char* kSha = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// An empty page address is expected as null, but a skipped photo of unknown size has no "bytes"
// key at all. Titles are decoded from Windows-1251: in "a\x98\xC1\x98" the byte 0x98 has no
// character and becomes U+FFFD, 0xC1 becomes Б, and "title_bytes" keeps the original as 6198c198.
// Addresses and reasons are taken as UTF-8 instead, a bad byte replaced and no bytes key added.
// The literal ending in \xB9 is split because the following "1" would be read as part of the hex
// escape. Known(7) names a photo that was not found and leaves no trace.
const WriterCase kWriterCases[] = {
    {"EveryState",
     {Facts(1), Facts(2), Facts(3), Facts(4), Facts(5), Facts(6)},
     {[](auto& w) { w.Stored(1, 3, kSha); }, [](auto& w) { w.Skipped(2, 10); },
      [](auto& w) { w.Known(3); }, [](auto& w) { w.NotStored(4, "404 Not Found"); },
      [](auto& w) { w.OutsideRange(5); }, [](auto& w) { w.Skipped(6, std::nullopt); }},
     R"([{"number":1,"title":"t","file_name":"p1.jpg","address":"http://h/photo/1.jpg",
          "page_address":"http://h/users/1","state":"stored","bytes":3,"sha256":"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
         {"number":2,"title":"t","file_name":"p2.jpg","address":"http://h/photo/2.jpg",
          "page_address":"http://h/users/2","state":"skipped","bytes":10},
         {"number":3,"title":"t","file_name":"p3.jpg","address":"http://h/photo/3.jpg",
          "page_address":"http://h/users/3","state":"known"},
         {"number":4,"title":"t","file_name":"p4.jpg","address":"http://h/photo/4.jpg",
          "page_address":"http://h/users/4","state":"not_stored","reason":"404 Not Found"},
         {"number":5,"title":"t","file_name":"p5.jpg","address":"http://h/photo/5.jpg",
          "page_address":"http://h/users/5","state":"outside_range"},
         {"number":6,"title":"t","file_name":"p6.jpg","address":"http://h/photo/6.jpg",
          "page_address":"http://h/users/6","state":"skipped"}])"},
    {"Windows1251TitleDecoded",
     {Facts(1, "\xCF\xF0\xE8\xE2\xE5\xF2 \xB9"
               "1")},
     {[](auto& w) { w.Known(1); }},
     R"([{"number":1,"title":"Привет №1","file_name":"p1.jpg","address":"http://h/photo/1.jpg",
          "page_address":"http://h/users/1","state":"known"}])"},
    {"UndefinedByteInTitle",
     {Facts(1, "a\x98\xC1\x98")},
     {[](auto& w) { w.Known(1); }},
     R"([{"number":1,"title":"a\ufffdБ\ufffd","title_bytes":"6198c198","file_name":"p1.jpg",
          "address":"http://h/photo/1.jpg","page_address":"http://h/users/1","state":"known"}])"},
    {"TextNotUtf8FromPageOrSystem",
     {{1, "t", "p1.jpg", "http://h/\xFF.jpg", ""}},
     {[](auto& w) { w.NotStored(1, "bad \xC3"); }},
     R"([{"number":1,"title":"t","file_name":"p1.jpg","address":"http://h/\ufffd.jpg",
          "page_address":null,"state":"not_stored","reason":"bad \ufffd"}])"},
    {"EndsOutOfOrderWrittenInAlbumOrder",
     {Facts(1), Facts(2), Facts(3)},
     {[](auto& w) { w.Known(3); }, [](auto& w) { w.Known(2); }, [](auto& w) { w.Known(1); }},
     R"([{"number":1,"title":"t","file_name":"p1.jpg","address":"http://h/photo/1.jpg",
          "page_address":"http://h/users/1","state":"known"},
         {"number":2,"title":"t","file_name":"p2.jpg","address":"http://h/photo/2.jpg",
          "page_address":"http://h/users/2","state":"known"},
         {"number":3,"title":"t","file_name":"p3.jpg","address":"http://h/photo/3.jpg",
          "page_address":"http://h/users/3","state":"known"}])"},
    {"SecondEndOfAPhotoIgnored",
     {Facts(1)},
     {[](auto& w) { w.Known(1); }, [](auto& w) { w.NotStored(1, "late"); },
      [](auto& w) { w.Known(7); }},
     R"([{"number":1,"title":"t","file_name":"p1.jpg","address":"http://h/photo/1.jpg",
          "page_address":"http://h/users/1","state":"known"}])"},
    {"PhotosWithoutEndNotStoredWithTheRunsFailure",
     {Facts(1), Facts(2), Facts(3)},
     {[](auto& w) { w.Known(2); }},
     R"([{"number":1,"title":"t","file_name":"p1.jpg","address":"http://h/photo/1.jpg",
          "page_address":"http://h/users/1","state":"not_stored","reason":"page failed"},
         {"number":2,"title":"t","file_name":"p2.jpg","address":"http://h/photo/2.jpg",
          "page_address":"http://h/users/2","state":"known"},
         {"number":3,"title":"t","file_name":"p3.jpg","address":"http://h/photo/3.jpg",
          "page_address":"http://h/users/3","state":"not_stored","reason":"page failed"}])"},
    {"NoPhotos", {}, {}, "[]"},
};

class InfoJsonWriterTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this must be a writable array, not a pointer to a
        // literal.
        char name[] = "/tmp/info-json-XXXXXX";
        folder_ = std::string(mkdtemp(name)) + "/";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    static ag::cli::InfoJsonStart Start() {
        return {"albumgrab", "0.45", "http://me:secret@h/users/demo/album/1001",
                "http://me:secret@h", std::chrono::system_clock::from_time_t(1798984723)};
    }
    // The last field is the run's failure, which becomes the reason of photos that got no end.
    static ag::cli::InfoJsonEnd End() {
        return {25, 3, std::chrono::system_clock::from_time_t(1798984783), 4, "page failed"};
    }
    // Call it after Finish: until then info.json is absent or still the earlier run's. Text that
    // is not complete JSON makes parse throw, which fails the test.
    json ReadBack() const { return json::parse(agtest::ReadFile(folder_ + "info.json")); }

    // Ends in "/", so that a file name can be appended directly.
    std::string folder_;
};

// WithParamInterface rather than TestWithParam, because the fixture already derives from
// testing::Test and a second Test base would be ambiguous.
class InfoJsonWriterCaseTest : public InfoJsonWriterTest,
                               public testing::WithParamInterface<WriterCase> {};

TEST_P(InfoJsonWriterCaseTest, WritesEachPhotoInAlbumOrderWithItsState) {
    InfoJsonWriter writer(folder_, Start());
    for (const ag::PhotoFacts& facts : GetParam().found)
        writer.Found(facts);
    for (const Step& end : GetParam().ends)
        end(writer);
    // Finish settles the photos still without an end: where only 2 was reported, 1 and 3 become
    // not_stored with "page failed".
    writer.Finish(End());
    // Both sides are parsed, so spacing and key order do not count, but a missing or extra key
    // does.
    EXPECT_EQ(ReadBack().at("photos"), json::parse(GetParam().photos));
}

INSTANTIATE_TEST_SUITE_P(Cases, InfoJsonWriterCaseTest, testing::ValuesIn(kWriterCases),
                         agtest::CaseName<WriterCase>);

TEST_F(InfoJsonWriterTest, StartAndEndHoldTheRunWithoutPasswords) {
    InfoJsonWriter(folder_, Start()).Finish(End());
    const json file = ReadBack();
    EXPECT_EQ(file.at("program"), "albumgrab");
    EXPECT_EQ(file.at("version"), "0.45");
    EXPECT_EQ(file.at("album"), "http://me:***@h/users/demo/album/1001");
    EXPECT_EQ(file.at("site_base"), "http://me:***@h");
    // 1798984723 seconds after the epoch, written in UTC; the end is 60 seconds later.
    EXPECT_EQ(file.at("start_time"), "2027-01-03T13:58:43Z");
    EXPECT_EQ(file.at("end_time"), "2027-01-03T13:59:43Z");
    EXPECT_EQ(file.at("declared"), 25);
    EXPECT_EQ(file.at("pages_read"), 3);
    EXPECT_EQ(file.at("exit_status"), 4);
}

TEST_F(InfoJsonWriterTest, HoldsOnlyPhotosThatWaitForAnEarlierOne) {
    InfoJsonWriter writer(folder_, Start());
    for (int number = 1; number <= 4; ++number)
        writer.Found(Facts(number));
    // Photo 1 has no end yet, so nothing can be written: 2 and 4 wait with their ends, 1 and 3
    // without, and all four count as held.
    writer.Known(2);
    writer.Known(4);
    EXPECT_EQ(writer.Held(), 4u);
    writer.Known(1);
    // 1 and 2 are written; 3 is under way and 4 waits for it.
    EXPECT_EQ(writer.Held(), 2u);
    // The end of 3 releases 3 and then 4, which already had its end.
    writer.Known(3);
    EXPECT_EQ(writer.Held(), 0u);
}

TEST_F(InfoJsonWriterTest, WritesAsItGoesAndAppearsOnlyWhenFinished) {
    agtest::WriteFile(folder_ + "info.json", "earlier run");
    {
        InfoJsonWriter writer(folder_, Start());
        for (int number = 1; number <= 5000; ++number) {
            // Each photo ends before the next is found, so none waits for an earlier one and Held
            // stays at 0 however long the album is.
            writer.Found(Facts(number));
            writer.Known(number);
        }
        EXPECT_EQ(writer.Held(), 0u);
        const std::vector<std::string> files = agtest::FileNames(folder_);
        // The earlier info.json and the staged file. The assertion must stop the test here, since
        // both entries are indexed next.
        ASSERT_EQ(files.size(), 2u);
        // The staged file's name is not fixed here, so it is whichever of the two is not
        // info.json.
        const std::string staged = folder_ + (files[0] == "info.json" ? files[1] : files[0]);
        // Five thousand photos take several times the staging buffer: most are on disk already.
        EXPECT_GT(std::filesystem::file_size(staged), 3 * ag::StagedFile::kBufferBytes);
        EXPECT_EQ(agtest::ReadFile(folder_ + "info.json"), "earlier run");
        writer.Finish(End());
    }
    // Finish has put the staged file in the place of the earlier one, with no second file left
    // over.
    EXPECT_EQ(agtest::FileNames(folder_), std::vector<std::string>{"info.json"});
    EXPECT_EQ(ReadBack().at("photos").size(), 5000u);
}

TEST_F(InfoJsonWriterTest, LeftUnfinishedLeavesNoFileAndTheEarlierOneAlone) {
    agtest::WriteFile(folder_ + "info.json", "earlier run");
    {
        // This writer goes out of scope without Finish, as when a run is broken off by an
        // exception; its destructor has to remove the staged file.
        InfoJsonWriter writer(folder_, Start());
        writer.Found(Facts(1));
        writer.Known(1);
    }
    EXPECT_EQ(agtest::FileNames(folder_), std::vector<std::string>{"info.json"});
    EXPECT_EQ(agtest::ReadFile(folder_ + "info.json"), "earlier run");
}

TEST_F(InfoJsonWriterTest, FolderThatCannotTakeTheFileFailsAtTheStart) {
    // The constructor creates its file at once and does not make the folder, so the failure comes
    // before a photo is announced.
    EXPECT_THROW(InfoJsonWriter(folder_ + "missing/", Start()), ag::EFCreateError);
}

// The digest against known SHA-256 values, one of them longer than a piece read.

struct DigestCase {
    const char* name;
    std::string bytes;
    const char* sha256;
};

// An empty file has a digest of its own and must not be confused with an unreadable one, which
// gives none.
const DigestCase kDigestCases[] = {
    {"Empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"Abc", "abc", kSha},
    {"MillionA", std::string(1000000, 'a'),
     "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

// Derives from the writer's fixture only for its temporary folder.
class FileDigestTest : public InfoJsonWriterTest, public testing::WithParamInterface<DigestCase> {};

TEST_P(FileDigestTest, GivesTheSizeAndSha256OfTheFile) {
    ASSERT_TRUE(agtest::WriteFile(folder_ + "f", GetParam().bytes));
    const auto digest = ag::cli::DigestOfFile(folder_ + "f");
    // Stops the test before the empty optional would be dereferenced below.
    ASSERT_TRUE(digest);
    EXPECT_EQ(digest->bytes, GetParam().bytes.size());
    EXPECT_EQ(digest->sha256, GetParam().sha256);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileDigestTest, testing::ValuesIn(kDigestCases),
                         agtest::CaseName<DigestCase>);

TEST_F(InfoJsonWriterTest, DigestOfAFileThatCannotBeReadIsNone) {
    EXPECT_FALSE(ag::cli::DigestOfFile(folder_ + "missing"));
    // A folder exists, and on Linux can even be opened for reading, but its bytes cannot be read;
    // that must also give none, not the digest of an empty file.
    EXPECT_FALSE(ag::cli::DigestOfFile(folder_));
}

} // namespace
