#include "tests/core/AlbumRunScene.h"

#include "common/core/AlbumRun.h"
#include "common/core/Exceptions.h"
#include "common/core/JobEventsTee.h"
#include "common/core/JobTexts.h"
#include "tests/core/AlbumRunScene.h"
#include "tests/support/CaseName.h"
#include "tests/support/FakeWindow.h"
#include "tests/support/FolderListing.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <numeric>
#include <ostream>
#include <set>
#include <sstream>
#include <vector>

namespace {

using namespace agtest::albumrun;
namespace texts = ag::texts;
using End = ag::JobResult::End;
using Kind = ag::AlbumRequests::Kind;

// --- Phases and counts, one at a time and N at a time
// ------------------------------------------

struct CountCase {
    const char* name;
    int declared;
    int perPage;
    std::vector<int> onPages;
    /// Photos whose answer is no photo, and photos whose file is in the folder already (the
    /// skip option on).
    std::vector<std::string> noPhoto;
    std::vector<std::string> present;
    std::vector<std::string> pagesRequested; ///< after the first page
    std::vector<std::string> stored;         ///< files in the folder after the run
    int downloaded, skipped, failed, notFound;
    std::vector<int> phases;
};

using agtest::PrintTo;

class RunCounts : public testing::TestWithParam<std::tuple<CountCase, agtest::Named<int>>> {};

TEST_P(RunCounts, PhasesRequestsFilesAndTalliesAgreeAtEveryWidth) {
    const auto& [c, at] = GetParam();
    const int width = at.value;
    RunScene scene(c.declared, c.perPage, c.onPages);
    for (const std::string& id : c.noPhoto)
        scene.requests.noPhoto.insert("photo:" + id);
    std::filesystem::create_directories(scene.folder);
    for (const std::string& id : c.present)
        ASSERT_TRUE(agtest::WriteFile(scene.folder + id + ".jpg", "from before"));
    scene.window.skipExisting = !c.present.empty();

    const ag::JobResult result = scene.Run(width);

    EXPECT_EQ(result.end, End::Done);
    EXPECT_EQ(scene.Started("page:"), Addresses("page:", c.pagesRequested))
        << "page 0 once, then every page in order";
    EXPECT_EQ(scene.window.maxima, c.phases);
    EXPECT_EQ(scene.window.position, c.phases.back()) << "every step of the last phase";
    EXPECT_EQ(agtest::FileNames(scene.folder), c.stored);
    EXPECT_EQ(result.downloaded, c.downloaded);
    EXPECT_EQ(result.skipped, c.skipped);
    EXPECT_EQ(result.failed, c.failed);
    EXPECT_EQ(result.notFound, c.notFound);
    EXPECT_EQ(int(scene.window.failed.size()), c.failed) << "one event per failed photo";
    EXPECT_EQ(int(scene.window.skipped.size()), c.skipped);
    EXPECT_EQ(scene.window.status, texts::FinalStatus(false, c.downloaded));
    EXPECT_LE(scene.requests.mostAtOnce, std::size_t(width));
    EXPECT_LE(scene.requests.mostPageFiles, std::size_t(width)) << "page files at once";
    EXPECT_TRUE(agtest::EntryNames(scene.pageFolder).empty()) << "a page file was left";
    EXPECT_EQ(scene.window.caption, "Скачать") << "idle again";
}

INSTANTIATE_TEST_SUITE_P(
    Albums, RunCounts,
    testing::Combine(
        testing::Values(CountCase{"AllStored",
                                  5,
                                  2,
                                  {2, 2, 1},
                                  {},
                                  {},
                                  {"0", "1", "2", "3"},
                                  {"1-1.jpg", "1-2.jpg", "2-1.jpg", "2-2.jpg", "3-1.jpg"},
                                  5,
                                  0,
                                  0,
                                  0,
                                  {3, 5}},
                        CountCase{"PagesGiveFewer",
                                  6,
                                  2,
                                  {2, 1, 1},
                                  {},
                                  {},
                                  {"0", "1", "2", "3"},
                                  {"1-1.jpg", "1-2.jpg", "2-1.jpg", "3-1.jpg"},
                                  4,
                                  0,
                                  0,
                                  2,
                                  {3, 4}},
                        CountCase{"PagesGiveMore",
                                  3,
                                  2,
                                  {2, 2},
                                  {},
                                  {},
                                  {"0", "1", "2"},
                                  {"1-1.jpg", "1-2.jpg", "2-1.jpg"},
                                  3,
                                  0,
                                  0,
                                  0,
                                  {2, 3}},
                        CountCase{"FailedAndSkipped",
                                  6,
                                  3,
                                  {3, 3},
                                  {"1-2", "2-3"},
                                  {"2-1"},
                                  {"0", "1", "2"},
                                  {"1-1.jpg", "1-3.jpg", "2-1.jpg", "2-2.jpg"},
                                  3,
                                  1,
                                  2,
                                  0,
                                  {2, 6}},
                        CountCase{
                            "NothingDeclared", 0, 2, {2}, {}, {}, {"0"}, {}, 0, 0, 0, 0, {0, 0}},
                        CountCase{"ManyPages",
                                  9,
                                  1,
                                  {1, 1, 1, 1, 1, 1, 1, 1, 1},
                                  {},
                                  {},
                                  {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"},
                                  {"1-1.jpg", "2-1.jpg", "3-1.jpg", "4-1.jpg", "5-1.jpg", "6-1.jpg",
                                   "7-1.jpg", "8-1.jpg", "9-1.jpg"},
                                  9,
                                  0,
                                  0,
                                  0,
                                  {9, 9}}),
        testing::Values(agtest::Named<int>{"Width1", 1}, agtest::Named<int>{"Width4", 4})),
    agtest::CaseName<RunCounts::ParamType>);

class RunOverlap : public testing::TestWithParam<int> {};

// Nine pages of two photos. One at a time every page comes before every photo; N at a time (N
// below the pages, the newest request ending first) a photo starts once its page has been read,
// while later pages are still to come, and the files are the same.
TEST_P(RunOverlap, PhotosStartBeforeTheLastPageOnlyAboveWidthOne) {
    const int width = GetParam();
    RunScene scene(18, 2, {2, 2, 2, 2, 2, 2, 2, 2, 2});
    EXPECT_EQ(scene.Run(width).downloaded, 18);
    const auto& started = scene.requests.started;
    const auto firstPhoto = std::find_if(started.begin(), started.end(),
                                         [](const auto& a) { return a.starts_with("photo:"); });
    const auto lastPage = std::find(started.begin(), started.end(), "page:9");
    ASSERT_NE(firstPhoto, started.end());
    ASSERT_NE(lastPage, started.end());
    EXPECT_EQ(firstPhoto<lastPage, width> 1);
    EXPECT_EQ(agtest::FileNames(scene.folder).size(), 18u);
    EXPECT_LE(scene.requests.mostPageFiles, std::size_t(width));
    EXPECT_EQ(scene.window.maxima, (std::vector<int>{9, 18}));
    EXPECT_EQ(scene.window.position, 18);
}

INSTANTIATE_TEST_SUITE_P(Widths, RunOverlap, testing::Values(1, 2, 4));

struct PhotoStatusCase {
    const char* name;
    int width;
    std::vector<int> onPages;
    /// What every photo's status counts against.
    int total;
};

class RunPhotoStatuses : public testing::TestWithParam<PhotoStatusCase> {};

// An album that declares 9 photos at 2 a page. One at a time, each photo's status comes before
// its request and counts against the photos the pages gave; N at a time it comes as the photo
// finishes, while most pages are still to come, and counts against the declared photos from the
// first to the last, also when the pages gave fewer.
TEST_P(RunPhotoStatuses, CountEveryPhotoAgainstTheTotalOfItsWidth) {
    const PhotoStatusCase& c = GetParam();
    RunScene scene(9, 2, c.onPages);
    scene.Run(c.width);
    std::vector<std::string> photoStatuses;
    for (const std::string& status : scene.window.statuses)
        if (status.starts_with("Скачивание"))
            photoStatuses.push_back(status);
    std::vector<std::string> expected;
    const int found = std::accumulate(c.onPages.begin(), c.onPages.end(), 0);
    for (int n = 1; n <= found; ++n)
        expected.push_back(texts::PhotoStatus(n, c.total));
    EXPECT_EQ(photoStatuses, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, RunPhotoStatuses,
    testing::Values(PhotoStatusCase{"AllFoundOneAtATime", 1, {2, 2, 2, 2, 1}, 9},
                    PhotoStatusCase{"FewerFoundOneAtATime", 1, {2, 2, 2, 1, 0}, 7},
                    PhotoStatusCase{"AllFoundFourAtATime", 4, {2, 2, 2, 2, 1}, 9},
                    PhotoStatusCase{"FewerFoundFourAtATime", 4, {2, 2, 2, 1, 0}, 9}),
    agtest::CaseName<PhotoStatusCase>);

TEST(AlbumRun, OneAtATimeEveryRequestFollowsItsStatusAndAPump) {
    RunScene scene(3, 2, {2, 1});
    std::vector<std::size_t> startedAtPump;
    scene.window.OnPump = [&](int, agtest::FakeWindow&) {
        startedAtPump.push_back(scene.requests.started.size());
    };
    EXPECT_EQ(scene.Run(1).downloaded, 3);
    EXPECT_EQ(scene.window.statusAtPump,
              (std::vector<std::string>{texts::kGettingAlbumInfo, texts::PageStatus(1, 2),
                                        texts::PageStatus(2, 2), texts::PhotoStatus(1, 3),
                                        texts::PhotoStatus(2, 3), texts::PhotoStatus(3, 3),
                                        texts::FinalStatus(false, 3)}));
    EXPECT_EQ(startedAtPump, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}))
        << "each pump comes before the request of its step";
}

// --- Stop requests
// --------------------------------------------------------------------------

struct StopCase {
    const char* name;
    int width;
    /// The status at whose pump the user asks the run to stop.
    std::string stopAt;
    std::size_t pagesRequested; ///< page 0 included
    std::size_t photosRequested;
    int downloaded;
};

class RunStops : public testing::TestWithParam<StopCase> {};

TEST_P(RunStops, FinishTheStepUnderWayAndStartNoOther) {
    const StopCase& c = GetParam();
    RunScene scene(10, 2, {2, 2, 2, 2, 2});
    std::optional<std::size_t> startedAtStop;
    scene.window.OnPump = [&](int, agtest::FakeWindow& w) {
        if (w.status == c.stopAt && !startedAtStop) {
            w.Click();
            startedAtStop = scene.requests.started.size();
        }
    };
    const ag::JobResult result = scene.Run(c.width);
    ASSERT_TRUE(startedAtStop.has_value()) << "never saw " << c.stopAt;
    EXPECT_EQ(result.end, End::Cancelled);
    // One at a time the pump comes before its own step's request, which still starts.
    EXPECT_EQ(scene.requests.started.size(), *startedAtStop + (c.width == 1 ? 1 : 0))
        << "a request started after the stop";
    EXPECT_EQ(scene.Started("page:").size(), c.pagesRequested);
    EXPECT_EQ(scene.Started("photo:").size(), c.photosRequested);
    EXPECT_EQ(result.downloaded, c.downloaded);
    EXPECT_EQ(result.notFound, 0) << "a stopped scan tells no photos missing";
    EXPECT_TRUE(scene.window.notFound.empty());
    EXPECT_EQ(scene.window.status, texts::FinalStatus(true, c.downloaded));
    EXPECT_TRUE(agtest::EntryNames(scene.pageFolder).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Stops, RunStops,
    testing::Values(StopCase{"DuringPageTwo", 1, texts::PageStatus(2, 5), 3, 0, 0},
                    StopCase{"DuringPhotoThree", 1, texts::PhotoStatus(3, 10), 6, 3, 3},
                    // Four pages are under way when the second is read; none is started after.
                    StopCase{"WhilePagesAreReadFourAtATime", 4, texts::PageStatus(2, 5), 5, 0, 0},
                    // Pages 1 to 4 are read, page 5 and photos start in the four places, the
                    // newest ending first; photos wait to be stored until page 5, asked for
                    // before them, has been read. The stop comes as the second photo is
                    // stored: the eight that had arrived are stored, and nothing starts after.
                    StopCase{"WhilePhotosRunFourAtATime", 4, texts::PhotoStatus(2, 10), 6, 8, 8}),
    agtest::CaseName<StopCase>);

// --- How a run ends early
// ----------------------------------------------------------------------

class RunPageFailure : public testing::TestWithParam<int> {};

// Pages 2 and 4 fail; at any width the failure of page 2, the first in page order, ends the run
// (four at a time, page 4 ends before page 2), with no photo requested and no page file left.
TEST_P(RunPageFailure, TheFirstFailedPageInOrderEndsTheRun) {
    RunScene scene(10, 2, {2, 2, 2, 2, 2});
    scene.requests.bodies.erase("page:2");
    scene.requests.bodies.erase("page:4");
    try {
        scene.Run(GetParam());
        ADD_FAILURE() << "the run went through";
    } catch (const ag::Exception& failure) {
        EXPECT_EQ(std::string(failure.what()), "no page:2");
    }
    EXPECT_TRUE(scene.Started("photo:").empty());
    EXPECT_TRUE(agtest::EntryNames(scene.pageFolder).empty());
    EXPECT_EQ(scene.window.caption, "Скачать") << "idle again after a failure";
}

// The last page fails once photos of the pages before it have arrived (above width 1): the
// run's own object still lives, and holds no page file and no staged photo.
TEST_P(RunPageFailure, LeavesNothingBehindWhileTheRunStillLives) {
    RunScene scene(10, 2, {2, 2, 2, 2, 2});
    scene.requests.bodies.erase("page:5");
    ag::AlbumRun run(scene.window, scene.window, scene.layout, scene.requests);
    run.SetWidth(GetParam());
    EXPECT_THROW(run.Run("http://127.0.0.1:1"), ag::Exception);
    EXPECT_TRUE(agtest::EntryNames(scene.pageFolder).empty()) << "a page file was left";
    EXPECT_TRUE(agtest::EntryNames(scene.folder).empty()) << "a staged photo was left";
}

INSTANTIATE_TEST_SUITE_P(Widths, RunPageFailure, testing::Values(1, 4));

TEST(AlbumRun, EmptyAlbumEndsWithTheLayoutsEndAndTextAndNoPhase) {
    for (const End end : {End::NoPhotoCount, End::NoPhotoLinks}) {
        RunScene scene(5, 2, {2, 2, 1});
        scene.layout.first.emptyEnd = end;
        scene.layout.first.emptyText = "the layout's own text";
        const ag::JobResult result = scene.Run(1);
        EXPECT_EQ(result.end, end);
        EXPECT_EQ(result.message, "the layout's own text");
        EXPECT_EQ(scene.requests.started, std::vector<std::string>{"page:0"});
        EXPECT_TRUE(scene.window.maxima.empty());
        EXPECT_EQ(scene.window.status, texts::kGettingAlbumInfo);
        EXPECT_EQ(scene.window.caption, "Скачать");
        EXPECT_TRUE(agtest::EntryNames(scene.pageFolder).empty());
    }
}

// --- What the run tells of each photo
// ----------------------------------------------------------

/// Writes down the facts of each photo found and the end of each photo, as "<what> <number>".
class PhotoLog : public ag::JobEvents {
public:
    std::vector<std::string> lines;
    std::vector<ag::PhotoFacts> found;
    std::vector<int> declared;

    void JobStarted() override {}
    void StatusChanged(const std::string&) override {}
    void PhaseStarted(int) override {}
    void StepDone() override {}
    void RunningChanged(bool) override {}
    void PhotosDeclared(int count) override { declared.push_back(count); }
    void PhotoFound(const ag::PhotoFacts& facts) override {
        found.push_back(facts);
        Put("found", facts.number);
    }
    void PhotoStored(int number) override { Put("stored", number); }
    void PhotoSkipped(int number, const std::string&) override { Put("skipped", number); }
    void PhotoFailed(int number, const std::string&, const std::string&, const std::string&,
                     const std::string&) override {
        Put("failed", number);
    }
    void PhotoListed(int number, const std::string&, const std::string&,
                     const std::string&) override {
        Put("listed", number);
    }

private:
    void Put(const char* what, int number) {
        lines.push_back(std::string(what) + " " + std::to_string(number));
    }
};

/// The fake window, made to list its photos when `listOnly` says so.
class ListingWindow : public agtest::FakeWindow {
public:
    bool listOnly = false;
    bool ListOnly() const override { return listOnly; }
};

class RunPhotoFacts : public testing::TestWithParam<std::tuple<int, bool>> {};

// Every photo handed out is told as found, in album order, before anything else of it, with
// the layout's facts; the declared count once. Listed, stored, skipped or failed alike.
TEST_P(RunPhotoFacts, EachPhotoIsFoundInAlbumOrderBeforeItsEnd) {
    const auto [width, listOnly] = GetParam();
    RunScene scene(5, 2, {2, 2, 1});
    scene.requests.noPhoto.insert("photo:2-1");
    std::filesystem::create_directories(scene.folder);
    ASSERT_TRUE(agtest::WriteFile(scene.folder + "1-2.jpg", "from before"));
    ListingWindow window;
    window.album = scene.window.album;
    window.folder = scene.folder;
    window.skipExisting = true;
    window.listOnly = listOnly;
    PhotoLog log;
    ag::JobEventsTee events(window, log);
    ag::AlbumRun run(window, events, scene.layout, scene.requests);
    run.SetWidth(width);
    (void)run.Run("http://127.0.0.1:1");

    EXPECT_EQ(log.declared, std::vector<int>{5});
    const std::vector<std::string> ids = {"1-1", "1-2", "2-1", "2-2", "3-1"};
    ASSERT_EQ(log.found.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const ag::PhotoFacts& facts = log.found[i];
        EXPECT_EQ(facts.number, int(i) + 1);
        EXPECT_EQ(facts.title, "title " + ids[i]);
        EXPECT_EQ(facts.fileName, ids[i] + ".jpg");
        EXPECT_EQ(facts.address, "photo:" + ids[i]);
        EXPECT_EQ(facts.pageAddress, "ref:" + ids[i]);
    }
    std::set<int> seen;
    for (const std::string& line : log.lines) {
        const int number = std::stoi(line.substr(line.find(' ') + 1));
        if (line.starts_with("found "))
            EXPECT_TRUE(seen.insert(number).second) << line;
        else
            EXPECT_TRUE(seen.contains(number)) << line << " before the photo was found";
    }
}

INSTANTIATE_TEST_SUITE_P(WidthsAndListing, RunPhotoFacts,
                         testing::Combine(testing::Values(1, 4), testing::Bool()));

} // namespace
