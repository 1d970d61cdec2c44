// How memory stays bounded against big pages. Each program's job runs in a child process
// (fault_memory_probe) and its peak resident memory (ru_maxrss) is read when it ends:
// - a page far larger than ag::kMaxPageBytes ends the job with the "page too large" message
//   and is never held: the peak stays below the limit itself;
// - a page just under the limit, packed with photo rows, is read and scanned whole: the peak
//   stays within a small multiple of the limit.
// Under AddressSanitizer much of the resident memory is the sanitizer's (shadow, quarantine):
// the page just under the limit is not held against its bound there.

#include "AlbumSites.h"
#include "ChildProcess.h"
#include "Cp1251.h"
#include "JobTexts.h"
#include "LoopbackServer.h"
#include "PageLimit.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define FAULTS_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FAULTS_UNDER_ASAN 1
#endif
#endif

namespace faults {
namespace {

using Reply = agtest::LoopbackServer::Reply;

/// Served size of the enormous page: four times the limit.
constexpr std::uint64_t kEnormousPageBytes = 4 * ag::kMaxPageBytes;
constexpr long kLimitKb = static_cast<long>(ag::kMaxPageBytes / 1024);
/// What a page just under the limit may cost: the page text, and the scan's lists of links
/// and names found on it.
constexpr long kAtLimitBoundKb = 6 * kLimitKb;

/// An album page of `program`'s layout that declares no photo and lists photo rows up to just
/// under `bytes`: the most that a job reads and scans in one go.
std::string PageOfRowsUpTo(Program program, std::uint64_t bytes) {
    const bool current = program == Program::Albumgrab;
    std::string page = ag::Utf8ToCp1251(current ? "<div class=\"photoname\">0 фото</div>\n"
                                                : "<div class=\"photoname\">0 фото</div>\r\n");
    for (int i = 0;; ++i) {
        const std::string n = std::to_string(i);
        const std::string row =
            current
                ? "<tr><td class=\"picture\"><a href=\"/users/ivan/7/p" + n +
                      "/\"></a></td>\n<td class=\"middle2\"><div class=\"photoname\"> <b>Photo " +
                      n + "</b></div></td></tr>\n"
                : "<a href=\"/image.php?id=" + n + "\"><img src=\"/photos/thumbnail/" + n +
                      ".jpg\"></a>\r\n<b class=notitle>Photo " + n + "</b>\r\n";
        if (page.size() + row.size() > bytes)
            return page;
        page += row;
    }
}

/// Runs `program`'s job in a child against a first page answered with `page`; checks that
/// nothing is left outside the (empty) destination and gives the child's run.
ChildRun RunAgainstPage(Program program, const Reply& page) {
    Sandbox sandbox;
    EXPECT_TRUE(sandbox.IsValid());
    Scene scene;
    scene.firstPageReply = page;
    agtest::LoopbackServer server;
    ServeScene(server, program, scene);
    sandbox.Prepare(scene);
    const auto outsideBefore = sandbox.OutsideDestination();

    ChildRun child = RunChild(
        FAULT_MEMORY_PROBE, {program == Program::Albumgrab ? "albumgrab" : "legacy", server.Base(),
                             AlbumAddress(program, server.Base()), sandbox.Destination()});

    EXPECT_TRUE(child.started);
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_TRUE(sandbox.OutsideDestination() == outsideBefore)
        << "the page file outlived the job, or something was written outside the destination";
    EXPECT_TRUE(sandbox.DestinationEntries().empty());
    std::printf("%s: peak resident memory %ld MiB\n", NameOf(program), child.peakResidentKb / 1024);
    ::testing::Test::RecordProperty("peak_resident_kb", std::to_string(child.peakResidentKb));
    return child;
}

class PageMemory : public ::testing::TestWithParam<Program> {};

TEST_P(PageMemory, EnormousPageEndsTheJobWithoutEverHoldingThePage) {
    Reply page;
    page.syntheticSize = kEnormousPageBytes;
    const ChildRun child = RunAgainstPage(GetParam(), page);
    EXPECT_NE(child.output.find("failure: " + ag::texts::PageTooLarge("", ag::kMaxPageBytes)),
              std::string::npos)
        << child.output;
    EXPECT_LT(child.peakResidentKb, kLimitKb);
}

TEST_P(PageMemory, PageJustUnderTheLimitIsScannedWithinASmallMultipleOfIt) {
    const ChildRun child =
        RunAgainstPage(GetParam(), Reply::Ok(PageOfRowsUpTo(GetParam(), ag::kMaxPageBytes)));
    EXPECT_EQ(child.output, "result: 0\n");
#ifndef FAULTS_UNDER_ASAN
    EXPECT_LT(child.peakResidentKb, kAtLimitBoundKb);
#endif
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, PageMemory,
                         ::testing::Values(Program::Albumgrab, Program::Legacy),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

} // namespace
} // namespace faults
