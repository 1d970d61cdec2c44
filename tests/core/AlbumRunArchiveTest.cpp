// The album run with a download archive and an abort count: look-ups a page at a time before
// the page's photos start, known photos left alone, records once files are in place, and the
// stop of -A N.

#include "common/core/AlbumRun.h"
#include "common/core/KnownPhotos.h"
#include "tests/core/AlbumRunScene.h"
#include "tests/support/CaseName.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

using namespace agtest::albumrun;
using End = ag::JobResult::End;
using agtest::PrintTo;

/// An archive in memory that knows photos by their referring page ("ref:<id>") and keeps what
/// it is told, with the requests started before each look-up.
class MemoryArchive : public ag::PhotoArchive {
public:
    std::set<std::string> held;
    struct LookUp {
        std::vector<std::string> referers;
        std::size_t requestsBefore = 0;
    };
    std::vector<LookUp> lookUps;
    struct Entry {
        std::string album;
        std::string referer;
        std::string fileName;
        std::uint64_t bytes = 0;
    };
    std::vector<Entry> records;
    const ScriptedRequests* requests = nullptr;
    bool failLookUp = false;
    bool failRecord = false;

    std::vector<bool> Known(const std::vector<ag::PageLayout::Photo>& photos) override {
        if (failLookUp)
            throw ag::Exception("archive gone");
        LookUp lookUp{{}, requests->started.size()};
        std::vector<bool> known;
        for (const ag::PageLayout::Photo& photo : photos) {
            lookUp.referers.push_back(photo.referer);
            known.push_back(held.contains(photo.referer));
        }
        lookUps.push_back(lookUp);
        return known;
    }
    void Record(const std::string& albumText, const ag::PageLayout::Photo& photo,
                const std::string& fileName, std::uint64_t bytes) override {
        if (failRecord)
            throw ag::Exception("archive busy");
        records.push_back({albumText, photo.referer, fileName, bytes});
    }
};

std::vector<std::string> Referers(const std::vector<MemoryArchive::Entry>& records) {
    std::vector<std::string> referers;
    for (const auto& record : records)
        referers.push_back(record.referer);
    std::sort(referers.begin(), referers.end());
    return referers;
}

class ArchiveRun : public testing::TestWithParam<int> {};

TEST_P(ArchiveRun, LeavesKnownPhotosAloneAndRecordsTheOthersOnceTheirFilesAreThere) {
    RunScene scene(5, 3, {3, 2});
    MemoryArchive archive;
    archive.requests = &scene.requests;
    archive.held = {"ref:1-2", "ref:2-1"};
    scene.archive = &archive;
    scene.requests.noPhoto.insert("photo:2-2");

    const ag::JobResult result = scene.Run(GetParam());

    EXPECT_EQ(result.end, End::Done);
    EXPECT_EQ(result.known, 2);
    EXPECT_EQ(result.downloaded, 2);
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(scene.Started("photo:"), Addresses("photo:", {"1-1", "1-3", "2-2"}));
    EXPECT_EQ(agtest::FileNames(scene.folder), (std::vector<std::string>{"1-1.jpg", "1-3.jpg"}));
    ASSERT_EQ(scene.window.known.size(), 2u);
    EXPECT_EQ(scene.window.known[0].number, 2);
    EXPECT_EQ(scene.window.known[1].fileName, "2-1.jpg");
    // One look-up a page, made before any photo of that page started.
    ASSERT_EQ(archive.lookUps.size(), 2u);
    EXPECT_EQ(archive.lookUps[0].referers,
              (std::vector<std::string>{"ref:1-1", "ref:1-2", "ref:1-3"}));
    EXPECT_EQ(archive.lookUps[1].referers, (std::vector<std::string>{"ref:2-1", "ref:2-2"}));
    for (const auto& lookUp : archive.lookUps) {
        const std::string page = "photo:" + lookUp.referers[0].substr(4, 2);
        for (std::size_t i = 0; i < lookUp.requestsBefore; ++i)
            EXPECT_FALSE(scene.requests.started[i].starts_with(page)) << page;
    }
    // The failed photo is not recorded; each record names its file with the bytes it holds.
    EXPECT_EQ(Referers(archive.records), (std::vector<std::string>{"ref:1-1", "ref:1-3"}));
    for (const auto& record : archive.records) {
        EXPECT_EQ(record.album, scene.window.album);
        EXPECT_EQ(record.bytes, agtest::ReadFile(scene.folder + record.fileName).size());
    }
}

TEST_P(ArchiveRun, RecordsASkippedPhotoWithTheSizeOfItsFile) {
    RunScene scene(2, 2, {2});
    MemoryArchive archive;
    archive.requests = &scene.requests;
    scene.archive = &archive;
    std::filesystem::create_directories(scene.folder);
    ASSERT_TRUE(agtest::WriteFile(scene.folder + "1-2.jpg", "twelve bytes"));
    scene.window.skipExisting = true;

    const ag::JobResult result = scene.Run(GetParam());

    EXPECT_EQ(result.skipped, 1);
    EXPECT_EQ(Referers(archive.records), (std::vector<std::string>{"ref:1-1", "ref:1-2"}));
    for (const auto& record : archive.records)
        EXPECT_EQ(record.bytes, record.referer == "ref:1-2" ? 12u : 8u) << record.referer;
}

TEST_P(ArchiveRun, AFailingArchiveEndsTheJob) {
    for (const bool atLookUp : {true, false}) {
        RunScene scene(3, 3, {3});
        MemoryArchive archive;
        archive.requests = &scene.requests;
        archive.failLookUp = atLookUp;
        archive.failRecord = !atLookUp;
        scene.archive = &archive;
        EXPECT_THROW(scene.Run(GetParam()), ag::Exception) << atLookUp;
        // A look-up that fails starts no photo; a record fails with its file in place.
        EXPECT_EQ(scene.Started("photo:").empty(), atLookUp);
        EXPECT_EQ(agtest::FileNames(scene.folder).empty(), atLookUp);
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, ArchiveRun, testing::Values(1, 4));

// --- The stop at the N-th photo in a row that needs no fetch (-A N)

struct AbortCase {
    const char* name;
    int width;
    int abortAfter;
    std::vector<std::string> held;    ///< known to the archive, by id
    std::vector<std::string> present; ///< files already there, the skip option on
    std::vector<std::string> pagesRequested;
    std::vector<std::string> photosRequested;
    int known, skipped;
};

class AbortRun : public testing::TestWithParam<AbortCase> {};

TEST_P(AbortRun, StopsAtTheNthPhotoInARowThatNeedsNoFetch) {
    const AbortCase& c = GetParam();
    // Three pages of three; the album's photos before this run are 1-3 onwards.
    RunScene scene(9, 3, {3, 3, 3});
    MemoryArchive archive;
    archive.requests = &scene.requests;
    for (const std::string& id : c.held)
        archive.held.insert("ref:" + id);
    if (!c.held.empty())
        scene.archive = &archive;
    std::filesystem::create_directories(scene.folder);
    for (const std::string& id : c.present)
        ASSERT_TRUE(agtest::WriteFile(scene.folder + id + ".jpg", "from before"));
    scene.window.skipExisting = !c.present.empty();
    scene.abortAfter = c.abortAfter;

    const ag::JobResult result = scene.Run(c.width);

    EXPECT_EQ(result.end, End::Done);
    EXPECT_EQ(scene.Started("page:"), Addresses("page:", c.pagesRequested));
    EXPECT_EQ(scene.Started("photo:"), Addresses("photo:", c.photosRequested));
    EXPECT_EQ(result.known, c.known);
    EXPECT_EQ(result.skipped, c.skipped);
    // The photos not looked at are neither lost nor told.
    EXPECT_EQ(result.NotStored(), 0);
    EXPECT_TRUE(scene.window.notFound.empty());
    EXPECT_EQ(scene.window.position, scene.window.maxima.back()) << "every step of the photos";
}

const std::vector<std::string> kOlder = {"1-3", "2-1", "2-2", "2-3", "3-1", "3-2", "3-3"};

INSTANTIATE_TEST_SUITE_P(
    Cases, AbortRun,
    testing::Values(
        // The second known photo stands on page 2: page 3 is not asked for.
        AbortCase{"KnownAcrossAPage", 1, 2, kOlder, {}, {"0", "1", "2"}, {"1-1", "1-2"}, 2, 0},
        AbortCase{"KnownOnTheFirstPage", 1, 1, kOlder, {}, {"0", "1"}, {"1-1", "1-2"}, 1, 0},
        // Wider, the pages under way when the stop is found are read; no photo after it starts.
        AbortCase{"KnownWide", 4, 2, kOlder, {}, {"0", "1", "2", "3"}, {"1-1", "1-2"}, 2, 0},
        // A photo to fetch breaks the row.
        AbortCase{"RowBroken",
                  1,
                  2,
                  {"1-1", "1-3", "2-2", "2-3"},
                  {},
                  {"0", "1", "2"},
                  {"1-2", "2-1"},
                  4,
                  0},
        // Files already there count as the archive's photos do.
        AbortCase{"SkippedFiles", 1, 2, {}, {"1-3", "2-1"}, {"0", "1", "2"}, {"1-1", "1-2"}, 0, 2},
        AbortCase{"NeverReached",
                  1,
                  5,
                  {"1-1"},
                  {},
                  {"0", "1", "2", "3"},
                  {"1-2", "1-3", "2-1", "2-2", "2-3", "3-1", "3-2", "3-3"},
                  1,
                  0}),
    agtest::CaseName<AbortCase>);

TEST(KnownPhotos, CountsTheRowAcrossLookUpsAndStopsOnce) {
    ag::KnownPhotos known(nullptr, 2);
    const auto there = [](const ag::PageLayout::Photo& photo) { return photo.fileName != "x"; };
    known.LookUp({{"a", "", "x", ""}, {"b", "", "y", ""}}, there);
    EXPECT_EQ(known.StopAt(), 0);
    known.LookUp({{"c", "", "z", ""}, {"d", "", "x", ""}, {"e", "", "y", ""}, {"f", "", "y", ""}},
                 there);
    EXPECT_EQ(known.StopAt(), 3) << "y then z: the second in a row";
    EXPECT_EQ(known.Taken(), 6);
    EXPECT_FALSE(known.Known(0));
    EXPECT_FALSE(known.Known(6));
}

} // namespace
