// -g: the album's pages are read as for a download, then each photo is printed as a line on
// standard output instead of being fetched; no photo is requested and nothing is written.

#include "tests/cli/EndToEnd.h"
#include "tools/sample-site/SiteAddresses.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <optional>
#include <string>
#include <vector>

namespace clitest {
namespace {

struct GetUrlsEnd {
    int exitStatus;
    /// The photos listed: the first ones of the default album.
    int listed;
};

struct GetUrlsRow {
    std::string name;
    QStringList options = {}; ///< given before the album address
    int album = sample::kAlbumNumber;
    /// The folder is there before the run, with a file under the first photo's name.
    bool firstPhotoThere = false;
    std::optional<GetUrlsEnd> albumgrab = {};
    std::optional<GetUrlsEnd> legacy = {};
};

class GetUrls : public ProgramTable<GetUrlsRow> {};

/// The line that lists photo `number` (from 1) of the default album.
std::string ListLine(const Program& program, const std::string& base, int number) {
    const std::string referer =
        program.currentLayout ? sample::PhotoPageAddress(base, DefaultAlbum().At(number - 1)) : "";
    return std::to_string(number) + "\t" + PhotoFileName(number) + "\t" +
           PhotoAddressOf(program, base, number) + "\t" + referer;
}

TEST_P(GetUrls, ListsThePhotosAndRequestsNone) {
    const GetUrlsEnd& end = Expected();
    const std::string folder = PhotoFolder();
    const std::string firstPhoto = folder + "/" + PhotoFileName(1);
    if (Case().firstPhotoThere) {
        ASSERT_TRUE(QDir().mkpath(Q(folder)));
        QFile file(Q(firstPhoto));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    SampleSiteProcess site({"--log"});
    const auto result = clitest::Run(
        TheProgram().exe,
        Case().options +
            QStringList{"-g", Q(AlbumAddress(TheProgram(), site.Base(), Case().album)), Q(folder)},
        HeadlessEnvironment(""));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, end.exitStatus) << result.err;

    std::string expected;
    for (int n = 1; n <= end.listed; ++n)
        expected += ListLine(TheProgram(), site.Base(), n) + "\n";
    EXPECT_EQ(result.out, expected);
    // The last status says how many photos were listed; -q shows none.
    if (end.exitStatus == 0) {
        const std::vector<std::string> status = Lines(result.err);
        if (Case().options.contains("-q"))
            EXPECT_EQ(result.err, "");
        else
            EXPECT_EQ(status.empty() ? "" : status.back(),
                      "Готово. Найдено " + std::to_string(end.listed) + " изображений")
                << result.err;
    }
    if (Case().firstPhotoThere) {
        EXPECT_EQ(QDir(Q(folder)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                  QStringList{Q(PhotoFileName(1))});
        QFile file(Q(firstPhoto));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "kept");
    } else {
        EXPECT_FALSE(QDir(Q(folder)).exists()) << "a listing makes no folder";
    }

    // The site saw the album's pages and nothing else.
    const std::vector<std::string> requests = Lines(site.StopAndReadLog());
    ASSERT_FALSE(requests.empty());
    const std::string pages = TheProgram().currentLayout ? " GET /users/" : " GET /album.php?";
    for (const std::string& request : requests)
        EXPECT_NE(request.find(pages), std::string::npos) << request;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GetUrls,
    testing::ValuesIn(ForEachProgram(std::vector<GetUrlsRow>{
        {.name = "WholeAlbum", .albumgrab = GetUrlsEnd{0, 25}, .legacy = GetUrlsEnd{0, 25}},
        {.name = "Quiet",
         .options = {"-q"},
         .albumgrab = GetUrlsEnd{0, 25},
         .legacy = GetUrlsEnd{0, 25}},
        // Pages read side by side list the photos in the same order under the same names.
        {.name = "Parallel", .options = {"-j", "4"}, .albumgrab = GetUrlsEnd{0, 25}},
        // A file already there changes no name and is left as it is, skip option or not.
        {.name = "FileThere",
         .firstPhotoThere = true,
         .albumgrab = GetUrlsEnd{0, 25},
         .legacy = GetUrlsEnd{0, 25}},
        {.name = "FileThereSkipOption",
         .options = {"--skip-existing"},
         .firstPhotoThere = true,
         .albumgrab = GetUrlsEnd{0, 25},
         .legacy = GetUrlsEnd{0, 25}},
        {.name = "EmptyAlbum", .album = sample::kEmptyAlbumNumber, .albumgrab = GetUrlsEnd{3, 0}},
        // The site answers 404: the current layout's page fails, the older one finds no count.
        {.name = "UnknownAlbum",
         .album = 999,
         .albumgrab = GetUrlsEnd{1, 0},
         .legacy = GetUrlsEnd{3, 0}},
    })),
    agtest::CaseName<GetUrls::ParamType>);

} // namespace
} // namespace clitest
