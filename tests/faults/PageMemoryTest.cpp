// How memory stays bounded against big pages. Each program's job runs in a child process
// (fault_memory_probe) and its peak resident memory (ru_maxrss) is read when it ends:
// - a page far larger than ag::kMaxPageBytes ends the job with the "page too large" message
//   and is never held: the peak stays below the limit itself;
// - a page just under the limit, packed with photo rows, is read and scanned whole: the peak
//   stays within a small multiple of the limit;
// - an album of ten photos whose pages are just under the limit each, and a page of nothing
//   but line feeds: the scan keeps no more than the declared count and no page is copied line
//   by line, so the peak stays under three times the limit;
// - a small count over many pages that repeat one link: the scan's lists stop at the count,
//   however many links the pages hold, and the peak stays under half the limit;
// - an album that declares 2147483647 photos on pages of 100,000 distinct links each: the job
//   takes the first 100,000 and asks for no page after the one that gave them, so the peak
//   stays under 256 MiB (the child is killed should it pass 1 GiB).
// Each run prints its peak and processor time, so that figures can be quoted.
// Under AddressSanitizer much of the resident memory is the sanitizer's (shadow, quarantine):
// the page just under the limit is not held against its bound there.

#include "common/core/Cp1251.h"
#include "common/core/JobTexts.h"
#include "common/core/PageLimit.h"
#include "tests/faults/AlbumSites.h"
#include "tests/faults/ChildProcess.h"
#include "tests/faults/Sandbox.h"
#include "tests/support/CaseName.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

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
/// What a whole album of such pages may cost once the scan keeps only the declared count.
constexpr long kAlbumBoundKb = 3 * kLimitKb;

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

/// Runs the memory probe and takes the peak it reports on its last line ("peak: <KiB>") out
/// of its output into peakResidentKb; a probe that reports none gets -1. A probe whose
/// resident memory passes `residentBoundKb` (when above 0) is killed.
ChildRun RunProbe(const std::vector<std::string>& arguments, long residentBoundKb = 0) {
    ChildOptions options;
    options.arguments = arguments;
    options.residentBoundKb = residentBoundKb;
    ChildRun child = RunChild(FAULT_MEMORY_PROBE, options);
    EXPECT_FALSE(child.killedOverBound)
        << "killed: its resident memory passed " << residentBoundKb / 1024 << " MiB";
    const std::size_t last = child.output.rfind("peak: ");
    child.peakResidentKb = -1;
    if (last != std::string::npos && (last == 0 || child.output[last - 1] == '\n')) {
        child.peakResidentKb = std::strtol(child.output.c_str() + last + 6, nullptr, 10);
        child.output.erase(last);
    }
    EXPECT_GT(child.peakResidentKb, 0) << "the probe reported no peak";
    return child;
}

/// The album's first page in `program`'s layout: it declares `declared` photos and lists one,
/// so that the job asks for one page per declared photo.
std::string FirstPageOfOne(Program program, const std::string& declared) {
    const bool current = program == Program::Albumgrab;
    return ag::Utf8ToCp1251((current ? "<div class=\"photoname\">" + declared + " фото</div>\n"
                                     : "<div class=\"photoname\">" + declared + " фото</div>\r\n") +
                            RowOf(program, "0"));
}

/// The same photo row again and again, up to just under `bytes`.
std::string OneRowRepeatedUpTo(Program program, std::uint64_t bytes) {
    const std::string row = RowOf(program, "1");
    std::string page;
    page.reserve(bytes);
    while (page.size() + row.size() <= bytes)
        page += row;
    return page;
}

/// Runs `program`'s job in a child against an album whose first page is `firstPage` and whose
/// pages 1 to `pages` are all `page`; every other address, photos included, is not found. Checks
/// that nothing is left outside the (empty) destination, prints the figures under `label` and gives
/// the child's run.
ChildRun RunAgainstAlbum(Program program, const char* label, const std::string& firstPage,
                         std::shared_ptr<const std::string> page, int pages) {
    Sandbox sandbox;
    EXPECT_TRUE(sandbox.IsValid());
    agtest::LoopbackServer server;
    const bool current = program == Program::Albumgrab;
    const std::string first = current ? "/users/ivan/7/" : "/album.php?id=77";
    const std::string pageKey = first + (current ? "?page=" : "&pager=");
    server.Add(first, Reply::Ok(firstPage));
    server.SetFallback([page, pages, pageKey](const agtest::LoopbackServer::Request& request) {
        if (request.target.rfind(pageKey, 0) == 0 &&
            std::stoll(request.target.substr(pageKey.size())) <= pages)
            return Reply::Ok(*page);
        return Reply::Status(404, "Not Found");
    });
    Scene scene;
    sandbox.Prepare(scene);
    const auto outsideBefore = sandbox.OutsideDestination();

    ChildRun child = RunProbe({current ? "albumgrab" : "legacy", server.Base(),
                               AlbumAddress(program, server.Base()), sandbox.Destination()});

    EXPECT_TRUE(child.started);
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_TRUE(sandbox.OutsideDestination() == outsideBefore)
        << "the page file outlived the job, or something was written outside the destination";
    EXPECT_TRUE(sandbox.DestinationEntries().empty());
    std::printf("%s, %s: peak resident memory %ld MiB, %.1f s of processor time\n", NameOf(program),
                label, child.peakResidentKb / 1024, child.cpuSeconds);
    ::testing::Test::RecordProperty("peak_resident_kb", std::to_string(child.peakResidentKb));
    return child;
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

    ChildRun child =
        RunProbe({program == Program::Albumgrab ? "albumgrab" : "legacy", server.Base(),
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

TEST_P(PageMemory, AlbumDeclaring2147483647PhotosOnPagesOf100000DistinctLinks) {
    const Program program = GetParam();
    const bool current = program == Program::Albumgrab;
    Sandbox sandbox;
    ASSERT_TRUE(sandbox.IsValid());
    agtest::LoopbackServer server;
    const std::string pageKey = current ? "/users/ivan/7/?page=" : "/album.php?id=77&pager=";
    ServeTheLargestAlbum(server, program, Reply::Status(404, "Not Found"));
    sandbox.Prepare(Scene{});
    const auto outsideBefore = sandbox.OutsideDestination();

    // The job is stopped once it shows the first photo's status: the scan is what is measured.
    const ChildRun child =
        RunProbe({current ? "albumgrab" : "legacy", server.Base(),
                  AlbumAddress(program, server.Base()), sandbox.Destination(), "stop-at-photos"},
                 1024 * 1024);
    EXPECT_TRUE(child.started);
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(child.output, "result: 0\n");
    EXPECT_EQ(server.TimesRequested(pageKey + "1"), 1);
    EXPECT_EQ(server.TimesRequested(pageKey + "2"), 0) << "a page past the ceiling was asked for";
    EXPECT_TRUE(sandbox.OutsideDestination() == outsideBefore);
    std::printf("%s, album declaring 2147483647 photos on pages of 100,000 links: peak resident "
                "memory %ld MiB, %.1f s of processor time, %.1f s in all\n",
                NameOf(program), child.peakResidentKb / 1024, child.cpuSeconds, child.wallSeconds);
    ::testing::Test::RecordProperty("peak_resident_kb", std::to_string(child.peakResidentKb));
#ifndef FAULTS_UNDER_ASAN
    EXPECT_LT(child.peakResidentKb, 256 * 1024);
#endif
}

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

TEST_P(PageMemory, AlbumOfTenPagesJustUnderTheLimitKeepsOnlyTheDeclaredCount) {
    const Program program = GetParam();
    // Every page lists far more photos than the ten declared; their photos are not served, so
    // each of the ten photos fails and nothing is stored.
    const auto page = std::make_shared<const std::string>(
        PageOfRowsUpTo(program, ag::kMaxPageBytes - 1024 * 1024));
    const ChildRun child =
        RunAgainstAlbum(program, "ten pages of 63 MiB", FirstPageOfOne(program, "10"), page, 10);
    EXPECT_EQ(child.output, "result: 0\n");
#ifndef FAULTS_UNDER_ASAN
    EXPECT_LT(child.peakResidentKb, kAlbumBoundKb);
#endif
}

TEST_P(PageMemory, PageOfOnlyLineFeedsIsScannedInPlace) {
    const Program program = GetParam();
    const auto page = std::make_shared<const std::string>(ag::kMaxPageBytes, '\n');
    const ChildRun child = RunAgainstAlbum(program, "64 MiB of line feeds", *page, page, 0);
    // The page declares no count: each program ends early with its own text.
    EXPECT_EQ(child.output, std::string("empty: ") +
                                (program == Program::Albumgrab ? ag::texts::kNoPhotoCount
                                                               : ag::texts::kLegacyNoPhotoCount) +
                                "\n");
#ifndef FAULTS_UNDER_ASAN
    EXPECT_LT(child.peakResidentKb, kAlbumBoundKb);
#endif
}

TEST_P(PageMemory, ManyPagesOfOneRepeatedLinkKeepOnlyTheDeclaredCount) {
    const Program program = GetParam();
    // 40 photos declared and one listed: the job asks for 40 pages. Each is 1 MiB of one photo
    // row repeated, some 350,000 links and titles in all, of which the job keeps 40; their
    // photos are not served, so nothing is stored.
    const auto page = std::make_shared<const std::string>(OneRowRepeatedUpTo(program, 1024 * 1024));
    const ChildRun child = RunAgainstAlbum(program, "40 pages repeating one link",
                                           FirstPageOfOne(program, "40"), page, 40);
    EXPECT_EQ(child.output, "result: 0\n");
#ifndef FAULTS_UNDER_ASAN
    EXPECT_LT(child.peakResidentKb, kLimitKb / 2);
#endif
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, PageMemory,
                         ::testing::Values(Program::Albumgrab, Program::Legacy),
                         agtest::CaseName<PageMemory::ParamType>);

} // namespace
} // namespace faults
