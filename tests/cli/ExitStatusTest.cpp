// A job that cannot run, or cannot finish, ends with its exit status and a message on standard
// error, prints no final status and stores no photo.

#include "tests/cli/EndToEnd.h"

#include "tests/support/FolderListing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace clitest {
namespace {

struct ExitEnd {
    int status;
    /// A part of standard error; "{dead}" as in the arguments.
    std::string errorPart;
};

struct ExitRow {
    std::string name;
    /// Arguments; "{album}" is the program's address of album `album` on the site "{base}";
    /// "{base}", "{dead}" and "{folder}" are replaced by the site's address, an address where
    /// nothing listens, and a photo folder; "{site}" by the site's host and port.
    QStringList arguments = {};
    int album = sample::kAlbumNumber;
    std::optional<ExitEnd> albumgrab = {};
    std::optional<ExitEnd> legacy = {};
};

class ExitStatus : public ProgramTable<ExitRow> {};

TEST_P(ExitStatus, EndsWithItsStatusAndMessage) {
    const std::string folder = PhotoFolder();
    SampleSiteProcess site;
    const std::string dead = DeadSiteBase();
    QStringList arguments;
    for (QString argument : Case().arguments)
        arguments << argument
                         .replace("{album}", Q(AlbumAddress(TheProgram(), "{base}", Case().album)))
                         .replace("{base}", Q(site.Base()))
                         .replace("{dead}", Q(dead))
                         .replace("{site}", Q(site.Base().substr(std::string("http://").size())))
                         .replace("{folder}", Q(folder));

    const auto result = clitest::Run(TheProgram().exe, arguments, HeadlessEnvironment(site.Base()));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, Expected().status) << result.err;
    EXPECT_EQ(result.out, "") << "only a job that ran through prints its final status";
    QString errorPart = Q(Expected().errorPart);
    errorPart.replace("{dead}", Q(dead));
    EXPECT_NE(result.err.find(errorPart.toStdString()), std::string::npos) << result.err;
    EXPECT_FALSE(result.err.empty());
    EXPECT_TRUE(agtest::FileNames(folder).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExitStatus,
    testing::ValuesIn(ForEachProgram(std::vector<ExitRow>{
        {.name = "UnknownAlbum",
         .arguments = {"{album}", "{folder}"},
         .album = 9999,
         .albumgrab = ExitEnd{1, "404 Not Found"}},
        {.name = "NoServer",
         .arguments = {"{dead}/users/demo/1001/", "{folder}"},
         .albumgrab = ExitEnd{1, "Socket Error"}},
        {.name = "SiteBaseWithNoServer",
         .arguments = {"--site-base", "{dead}", "{album}", "{folder}"},
         .legacy = ExitEnd{1, "{dead}"}},
        {.name = "EmptyFolderText",
         .arguments = {"{album}", ""},
         .albumgrab = ExitEnd{1, "Не указана папка для фотографий"},
         .legacy = ExitEnd{1, "Не указана папка для фотографий"}},
        {.name = "NoFolderArgument",
         .arguments = {"{album}"},
         .albumgrab = ExitEnd{2, "albumgrab: expects ALBUM_ADDRESS and FOLDER\nTry "},
         .legacy = ExitEnd{2, "albumgrab-legacy: expects ALBUM_ADDRESS and FOLDER\nTry "}},
        {.name = "UnknownOption",
         .arguments = {"--fast", "{album}", "{folder}"},
         .albumgrab = ExitEnd{2, "fast"}},
        {.name = "SiteBaseNotHttp",
         .arguments = {"--site-base", "file:///etc", "{album}", "{folder}"},
         .albumgrab = ExitEnd{2, "--site-base"}},
        {.name = "AlbumWithoutHost",
         .arguments = {"users/demo/1001/", "{folder}"},
         .albumgrab = ExitEnd{2, "ALBUM_ADDRESS needs an http:// or https:// address with a "
                                 "host, such as http://"}},
        // libcurl would read the site's host and port as the host of these.
        {.name = "AlbumWithAnEmptyHost",
         .arguments = {"http:///{site}/users/demo/1001/", "{folder}"},
         .albumgrab = ExitEnd{2, "ALBUM_ADDRESS needs"}},
        {.name = "LegacyAlbumWithAnEmptyHost",
         .arguments = {"http:///{site}/album.php?id=1001", "{folder}"},
         .legacy = ExitEnd{2, "ALBUM_ADDRESS needs"}},
        {.name = "AlbumWithOneSlash",
         .arguments = {"http:/{site}/users/demo/1001/", "{folder}"},
         .albumgrab = ExitEnd{2, "ALBUM_ADDRESS needs"}},
        {.name = "AlbumOfAnotherScheme",
         .arguments = {"ftp://127.0.0.1/album.php?id=1001", "{folder}"},
         .legacy = ExitEnd{2, "ALBUM_ADDRESS needs"}},
        {.name = "AlbumWithoutPhotos",
         .arguments = {"{album}", "{folder}"},
         .album = sample::kEmptyAlbumNumber,
         .albumgrab = ExitEnd{3, "не найдено число фотографий"},
         .legacy = ExitEnd{3, ""}},
    })),
    agtest::CaseName<ExitStatus::ParamType>);

} // namespace
} // namespace clitest
