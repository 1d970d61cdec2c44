// Both programs' jobs when the temporary folder (TMPDIR) cannot take the job's page file: the
// job ends before its first request with "Cannot create file <the page file in that folder>",
// and nothing is written anywhere else: not around the destination, not into it, and not at
// the file-system root, where a page file once went when TMPDIR named a missing folder.

#include "common/core/JobTexts.h"
#include "tests/faults/AlbumSites.h"
#include "tests/faults/FaultTable.h"
#include "tests/faults/FolderWatch.h"
#include "tests/faults/JobRunner.h"
#include "tests/faults/Sandbox.h"
#include "tests/support/CaseName.h"
#include "tests/support/FakeWindow.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace faults {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

/// The events of `watch` on page files (by their name), whoever made them.
std::vector<std::string> PageFileEvents(FolderWatch& watch) {
    std::vector<std::string> events;
    for (const std::string& event : watch.Events())
        if (event.find("albumgrab-page-") != std::string::npos)
            events.push_back(event);
    return events;
}

struct FolderCase {
    const char* name;
    /// The TMPDIR for the job, made from the sandbox's root folder.
    std::function<std::string(const std::string& root)> tmpdir;
    /// The folder exists without write permission: root writes there all the same.
    bool readOnly = false;
};

using agtest::PrintTo;

class PageFileFolder : public ::testing::TestWithParam<std::tuple<Program, FolderCase>> {};

TEST_P(PageFileFolder, ThatCannotTakeThePageFileEndsTheJobBeforeAnyRequest) {
    const auto& [program, c] = GetParam();
    if (c.readOnly && ::geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root from writing; the rows with a missing "
                        "folder and a path under a file stand for this case";

    Sandbox sandbox;
    ASSERT_TRUE(sandbox.IsValid());
    Scene scene = DefaultScene();
    agtest::LoopbackServer server;
    ServeScene(server, program, scene);
    sandbox.Prepare(scene);
    ASSERT_TRUE(sandbox.IsValid());

    const std::string root = fs::path(sandbox.Destination()).parent_path().string();
    const std::string tmpdir = c.tmpdir(root);
    if (c.readOnly) {
        ASSERT_EQ(::mkdir(tmpdir.c_str(), 0555), 0);
    }
    // The sandbox gives the TMPDIR it found back when it goes.
    ::setenv("TMPDIR", tmpdir.c_str(), 1);
    const auto outsideBefore = sandbox.OutsideDestination();
    // The job would remove a page file made in the wrong place before it ends: only a watch
    // sees it.
    FolderWatch rootWatch({"/"});
    ASSERT_TRUE(rootWatch.IsValid());

    agtest::FakeWindow window;
    window.album = AlbumAddress(program, server.Base());
    window.folder = sandbox.Destination();
    const JobRun run = RunJob(program, window, server.Base(), 10s, kStallLimit);

    EXPECT_FALSE(run.result) << "the job ran without a page file";
    EXPECT_EQ(run.failure, "Cannot create file " + tmpdir + "/albumgrab-page-XXXXXX.tmp");
    EXPECT_TRUE(server.Requests().empty())
        << "a request was made: " << ::testing::PrintToString(server.Targets());
    EXPECT_EQ(window.caption, ag::texts::kDownload);
    EXPECT_EQ(window.handler, agtest::FakeWindow::ButtonHandler::Download);
    EXPECT_EQ(sandbox.DestinationEntries(), scene.existing);
    EXPECT_EQ(sandbox.OutsideDestination(), outsideBefore) << "the temporary folder was made";
    EXPECT_EQ(PageFileEvents(rootWatch), std::vector<std::string>{})
        << "a page file was made at the root";
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, PageFileFolder,
    ::testing::Combine(
        ::testing::Values(Program::Albumgrab, Program::Legacy),
        ::testing::Values(
            FolderCase{"Missing", [](const std::string& root) { return root + "/no-such-tmp"; }},
            FolderCase{"MissingWithItsParent",
                       [](const std::string& root) { return root + "/gone/tmp"; }},
            FolderCase{"UnderARegularFile",
                       [](const std::string& root) { return root + "/secret.txt/tmp"; }},
            FolderCase{"ReadOnly", [](const std::string& root) { return root + "/read-only"; },
                       true})),
    agtest::CaseName<PageFileFolder::ParamType>);

} // namespace
} // namespace faults
