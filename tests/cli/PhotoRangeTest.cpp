// --range end to end, in both programs: only the photos of the range are requested and stored,
// under the names a whole run gives them; the pages up to the one that holds the range's last
// photo are read and none after it; photos outside the range are not counted as lost.

#include "tests/cli/EndToEnd.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace clitest {
namespace {

struct RangeRow {
    std::string name;
    QStringList options; ///< given before the album address
    /// The photos requested and stored (listed with -g), by number in the album.
    std::vector<int> photos;
    /// The album pages requested by their number (the sample site holds 25 photos, 12 a page).
    std::vector<int> pages;
    std::optional<Runs> albumgrab = kRuns;
    std::optional<Runs> legacy = kRuns;
};

class PhotoRange : public ProgramTable<RangeRow> {};

/// The numbers of the album pages and of the photos that the site's log says were requested.
void RequestsOf(const Program& program, const std::string& base, const std::string& log,
                std::vector<int>& pages, std::vector<int>& photos) {
    const std::string pageMark = program.currentLayout ? "?page=" : "&pager=";
    std::map<std::string, int> photoOfTarget;
    for (int n = 1; n <= 25; ++n)
        photoOfTarget[PhotoAddressOf(program, base, n).substr(base.size())] = n;
    for (const std::string& line : Lines(log)) {
        const std::string target = line.substr(line.find(" GET ") + 5);
        if (const std::size_t mark = target.find(pageMark); mark != std::string::npos)
            pages.push_back(std::stoi(target.substr(mark + pageMark.size())));
        else if (const auto photo = photoOfTarget.find(target); photo != photoOfTarget.end())
            photos.push_back(photo->second);
    }
}

TEST_P(PhotoRange, FetchesOnlyItsPhotosAndReadsNoPageAfterItsLast) {
    const Program& program = TheProgram();
    const RangeRow& row = Case();
    SampleSiteProcess site({"--log"});
    const std::string folder = PhotoFolder();
    const bool listing = row.options.contains("-g");
    const RunResult result = clitest::Run(
        program.exe,
        row.options + QStringList{"-q", Q(AlbumAddress(program, site.Base())), Q(folder)},
        HeadlessEnvironment(""));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "") << "no photo counts as lost";

    std::vector<int> pages, photos;
    RequestsOf(program, site.Base(), site.StopAndReadLog(), pages, photos);
    // Requests made at once are logged as they are answered.
    std::sort(pages.begin(), pages.end());
    std::sort(photos.begin(), photos.end());
    EXPECT_EQ(pages, row.pages) << "each page once, none after the range's last";
    if (listing) {
        EXPECT_EQ(photos, std::vector<int>{});
        // Each line: number, file name, image address, referring page.
        std::vector<std::string> numbers;
        for (const std::string& line : Lines(result.out)) {
            const std::size_t first = line.find('\t');
            numbers.push_back(line.substr(0, first) + " " +
                              line.substr(first + 1, line.find('\t', first + 1) - first - 1));
        }
        std::vector<std::string> expected;
        for (const int n : row.photos)
            expected.push_back(std::to_string(n) + " " + PhotoFileName(n));
        EXPECT_EQ(numbers, expected);
        EXPECT_FALSE(QDir(Q(folder)).exists());
        return;
    }
    EXPECT_EQ(photos, row.photos);
    EXPECT_EQ(result.out,
              "Готово. Скачано " + std::to_string(row.photos.size()) + " изображений\n");
    std::map<std::string, int> files;
    for (const int n : row.photos)
        files[PhotoFileName(n)] = n - 1;
    ExpectFolderHolds(folder, files);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhotoRange,
    testing::ValuesIn(ForEachProgram(std::vector<RangeRow>{
        {.name = "OnePhoto", .options = {"--range", "5"}, .photos = {5}, .pages = {1}},
        {.name = "LastOfAPage", .options = {"--range", "12"}, .photos = {12}, .pages = {1}},
        {.name = "FirstOfAPage", .options = {"--range", "13"}, .photos = {13}, .pages = {1, 2}},
        {.name = "SpanAcrossPages",
         .options = {"--range=11-14"},
         .photos = {11, 12, 13, 14},
         .pages = {1, 2}},
        {.name = "OpenStart", .options = {"--range", "-3"}, .photos = {1, 2, 3}, .pages = {1}},
        {.name = "OpenEnd",
         .options = {"--range", "20-"},
         .photos = {20, 21, 22, 23, 24, 25},
         .pages = {1, 2, 3}},
        {.name = "ListWithOverlaps",
         .options = {"--range", "14,2-3,3,13-14"},
         .photos = {2, 3, 13, 14},
         .pages = {1, 2}},
        {.name = "PastTheCount",
         .options = {"--range", "24-40"},
         .photos = {24, 25},
         .pages = {1, 2, 3}},
        {.name = "NoneInTheAlbum", .options = {"--range", "26-"}, .photos = {}, .pages = {1, 2, 3}},
        // Pages asked for side by side stop at the range's last page all the same.
        {.name = "Parallel",
         .options = {"-j", "4", "--range", "2,5"},
         .photos = {2, 5},
         .pages = {1}},
        {.name = "ParallelAcrossPages",
         .options = {"-j", "16", "--range", "13"},
         .photos = {13},
         .pages = {1, 2}},
        {.name = "Listing",
         .options = {"-g", "--range", "4,14"},
         .photos = {4, 14},
         .pages = {1, 2}},
    })),
    agtest::CaseName<PhotoRange::ParamType>);

} // namespace
} // namespace clitest
