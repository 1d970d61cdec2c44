// The album run with a range of photos: which pages and photos are asked for, at one request at
// a time and at several, and which photos count as outside the range rather than lost.

#include "tests/core/AlbumRunScene.h"

#include "common/core/AlbumRun.h"
#include "common/core/PhotoRange.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

namespace {

using namespace agtest::albumrun;

struct RangeCase {
    const char* name;
    int declared;
    int perPage;
    std::vector<int> onPages;
    std::string range;
    std::vector<std::string> pagesRequested; ///< the first page "0" included
    std::vector<std::string> photosRequested;
    int outsideRange, notFound, pastCeiling;
    /// Each (declared, found) and (declared, taken) told.
    std::vector<std::pair<int, int>> notFoundTold = {};
    std::vector<std::pair<int, int>> pastCeilingTold = {};
};

using agtest::PrintTo;

class RunRanges : public testing::TestWithParam<std::tuple<RangeCase, agtest::Named<int>>> {};

TEST_P(RunRanges, AskForThePagesUpToTheLastPhotoAndOnlyThePhotosOfTheRange) {
    const auto& [c, at] = GetParam();
    const int width = at.value;
    RunScene scene(c.declared, c.perPage, c.onPages);
    scene.range = std::get<ag::PhotoRange>(ag::PhotoRange::Parse(c.range));

    const ag::JobResult result = scene.Run(width);

    EXPECT_EQ(result.end, ag::JobResult::End::Done);
    EXPECT_EQ(scene.Started("page:"), Addresses("page:", c.pagesRequested));
    std::vector<std::string> photos = scene.Started("photo:");
    std::sort(photos.begin(), photos.end());
    EXPECT_EQ(photos, Addresses("photo:", c.photosRequested));
    EXPECT_EQ(result.downloaded, int(c.photosRequested.size()));
    EXPECT_EQ(result.outsideRange, c.outsideRange);
    EXPECT_EQ(result.notFound, c.notFound);
    EXPECT_EQ(result.pastCeiling, c.pastCeiling);
    EXPECT_EQ(result.failed, 0);
    EXPECT_EQ(scene.window.notFound, c.notFoundTold);
    EXPECT_EQ(scene.window.pastCeiling, c.pastCeilingTold);
    EXPECT_EQ(scene.window.position, scene.window.maxima.back()) << "every step of the last phase";
}

INSTANTIATE_TEST_SUITE_P(
    Albums, RunRanges,
    testing::Combine(
        testing::Values(
            RangeCase{"EndsOnTheFirstPage", 6, 2, {2, 2, 2}, "2", {"0", "1"}, {"1-2"}, 1, 0, 0},
            RangeCase{"EndsOnALaterPage",
                      6,
                      2,
                      {2, 2, 2},
                      "1,4",
                      {"0", "1", "2"},
                      {"1-1", "2-2"},
                      2,
                      0,
                      0},
            // Pages that hold fewer than the first page says: each one more, one at a time,
            // until the last photo of the range is found.
            RangeCase{
                "PagesHoldFewer", 8, 2, {1, 1, 1, 1}, "3", {"0", "1", "2", "3"}, {"3-1"}, 2, 0, 0},
            // The pages run out before the range's last photo: only the photos of the range
            // that they did not give are lost.
            RangeCase{"PagesRunOutBeforeTheEnd",
                      8,
                      2,
                      {2, 1, 0, 0},
                      "2-3,5-6",
                      {"0", "1", "2", "3", "4"},
                      {"1-2", "2-1"},
                      1,
                      2,
                      0,
                      {{8, 3}}},
            RangeCase{"OpenEndReadsEveryPage",
                      6,
                      2,
                      {2, 2, 2},
                      "5-",
                      {"0", "1", "2", "3"},
                      {"3-1", "3-2"},
                      4,
                      0,
                      0},
            RangeCase{
                "PastTheAlbum", 6, 2, {2, 2, 2}, "6-9", {"0", "1", "2", "3"}, {"3-2"}, 5, 0, 0},
            RangeCase{"NoneInTheAlbum", 4, 2, {2, 2}, "7-", {"0", "1", "2"}, {}, 4, 0, 0},
            // An album past the ceiling: a range within it loses nothing there.
            RangeCase{"WithinTheCeiling",
                      100005,
                      50000,
                      {50000, 50000},
                      "-2",
                      {"0", "1"},
                      {"1-1", "1-2"},
                      49998,
                      0,
                      0},
            RangeCase{"PastTheCeiling",
                      100005,
                      50000,
                      {50000, 50000},
                      "100000-100002",
                      {"0", "1", "2"},
                      {"2-50000"},
                      99999,
                      0,
                      2,
                      {},
                      {{100005, 100000}}}),
        testing::Values(agtest::Named<int>{"Width1", 1}, agtest::Named<int>{"Width4", 4})),
    agtest::CaseName<RunRanges::ParamType>);

} // namespace
