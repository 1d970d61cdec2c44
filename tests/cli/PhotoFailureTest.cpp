// Photos that are not stored: each gets a line of its own that names it, its file and its
// address, even with -q; the rest of the album is stored whole, and the counts close the run.

#include "tests/cli/EndToEnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace clitest {
namespace {

struct PhotoFailEnd {
    int exitStatus;
    std::string out;
    /// Photos (from 1) named as not stored, in order.
    std::vector<int> failed;
    /// Part of every failure line's reason.
    std::string reason;
};

struct PhotoFailRow {
    std::string name;
    QStringList siteOptions = {};
    QStringList options = {}; ///< given before the album address
    /// Photos after this one were never stored: the site or the job ended there.
    int lastStored;
    std::optional<PhotoFailEnd> albumgrab = {};
    std::optional<PhotoFailEnd> legacy = {};
};

class PhotoFailures : public ProgramTable<PhotoFailRow> {};

std::vector<int> Range(int from, int to) {
    std::vector<int> numbers;
    for (int n = from; n <= to; ++n)
        numbers.push_back(n);
    return numbers;
}

TEST_P(PhotoFailures, EachIsNamedAndTheRestIsStoredWhole) {
    const PhotoFailRow& c = Case();
    const PhotoFailEnd& end = Expected();
    const std::string folder = PhotoFolder();
    SampleSiteProcess site(c.siteOptions);
    const auto result =
        clitest::Run(TheProgram().exe,
                     c.options + QStringList{Q(AlbumAddress(TheProgram(), site.Base())), Q(folder)},
                     HeadlessEnvironment(site.Base()));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, end.exitStatus) << result.err;
    EXPECT_EQ(result.out, end.out);

    const std::vector<std::string> failures = FailureLines(result.err);
    ASSERT_EQ(failures.size(), end.failed.size()) << result.err;
    for (std::size_t i = 0; i < failures.size(); ++i) {
        const int n = end.failed[i];
        const std::string& line = failures[i];
        ExpectFailureLine(line, n, end.reason);
        EXPECT_TRUE(line.ends_with("; адрес: " + PhotoAddressOf(TheProgram(), site.Base(), n)))
            << line;
    }

    std::map<std::string, int> expected;
    for (int n = 1; n <= c.lastStored; ++n)
        if (std::find(end.failed.begin(), end.failed.end(), n) == end.failed.end())
            expected[PhotoFileName(n)] = n - 1;
    ExpectFolderHolds(folder, expected);

    const auto lines = Lines(result.err);
    ASSERT_FALSE(lines.empty());
    if (end.exitStatus == 4) {
        const int stored = std::atoi(end.out.c_str() + std::string("Готово. Скачано ").size());
        EXPECT_EQ(lines.back(), "Сохранено " + std::to_string(stored) +
                                    ", пропущено (уже были в папке) 0, не сохранено " +
                                    std::to_string(end.failed.size()));
    }
    if (c.options.contains("-q")) {
        EXPECT_EQ(lines.size(), failures.size() + 1) << "quiet: the failures and the counts only\n"
                                                     << result.err;
    }
    if (end.failed.empty()) { // the job ended at the photo under way, with its address
        EXPECT_NE(result.err.find(PhotoAddressOf(TheProgram(), site.Base(), c.lastStored + 1)),
                  std::string::npos)
            << result.err;
    }
}

const std::string kStored24 = "Готово. Скачано 24 изображений\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, PhotoFailures,
    testing::ValuesIn(ForEachProgram(std::vector<PhotoFailRow>{
        {.name = "SiteDiesMidAlbum",
         .siteOptions = {"--exit-at-photo", "9"},
         .lastStored = 8,
         .albumgrab = PhotoFailEnd{4, "Готово. Скачано 8 изображений\n", Range(9, 25), ""},
         .legacy = PhotoFailEnd{4, "Готово. Скачано 8 изображений\n", Range(9, 25), ""}},
        {.name = "StalledPhoto",
         .siteOptions = {"--stall-photo", "3"},
         .options = {"--timeout", "1"},
         .lastStored = 25,
         .legacy = PhotoFailEnd{4, kStored24, {3}, " за 1 с"}},
        {.name = "MissingFifthPhoto",
         .siteOptions = {"--missing-photo", "5"},
         .lastStored = 25,
         .albumgrab = PhotoFailEnd{4, kStored24, {5}, "404 Not Found"}},
        {.name = "MissingSecondPhoto",
         .siteOptions = {"--missing-photo", "2"},
         .lastStored = 25,
         .legacy = PhotoFailEnd{4, kStored24, {2}, "404 Not Found"}},
        // An empty answer is no photo: nothing is stored under its name.
        {.name = "EmptyPhotoAmongParallel",
         .siteOptions = {"--empty-photo", "7"},
         .options = {"-j", "4"},
         .lastStored = 25,
         .albumgrab = PhotoFailEnd{4, kStored24, {7}, "пустой ответ"}},
        {.name = "EmptyPhoto",
         .siteOptions = {"--empty-photo", "7"},
         .lastStored = 25,
         .legacy = PhotoFailEnd{4, kStored24, {7}, "пустой ответ"}},
        {.name = "MissingPhotoQuiet",
         .siteOptions = {"--missing-photo", "25"},
         .options = {"-q"},
         .lastStored = 25,
         .albumgrab = PhotoFailEnd{4, kStored24, {25}, "404 Not Found"}},
    })),
    agtest::CaseName<PhotoFailures::ParamType>);

} // namespace
} // namespace clitest
