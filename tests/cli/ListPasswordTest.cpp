// An album address of a list whose password no parser can read (a raw "/", "#" or "?" in it) is
// never printed with its password: every line that names it shows "***" for all that stands
// between its "//" and its last "@".

#include "tests/cli/EndToEnd.h"

#include <gtest/gtest.h>

#include <QFile>

#include <optional>
#include <string>
#include <vector>

namespace clitest {
namespace {

struct ListPasswordRow {
    std::string name;
    /// The user information of the album address, before its "@".
    std::string userInfo;
    std::optional<Runs> albumgrab = {};
    std::optional<Runs> legacy = {};
};

class ListPassword : public ProgramTable<ListPasswordRow> {};

TEST_P(ListPassword, LinesNamingTheAlbumShowNoPassword) {
    // Nothing listens there: no row may get as far as a request, and none is answered.
    const std::string host = DeadSiteBase().substr(std::string("http://").size());
    const std::string album = AlbumAddress(TheProgram(), "http://" + Case().userInfo + "@" + host);
    const std::string listFile = dir_.path().toStdString() + "/albums.txt";
    QFile file(Q(listFile));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((album + "\n").c_str());
    file.close();

    const auto result = clitest::Run(TheProgram().exe, {"-i", Q(listFile), Q(PhotoFolder())},
                                     HeadlessEnvironment(""));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(Contains(Lines(result.out),
                         "Альбом 1 из 1: " + AlbumAddress(TheProgram(), "http://***@" + host)))
        << result.out;
    EXPECT_EQ(result.out.find("secret"), std::string::npos) << result.out;
    EXPECT_EQ(result.err.find("secret"), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListPassword,
    testing::ValuesIn(ForEachProgram(std::vector<ListPasswordRow>{
        {.name = "RawSlash", .userInfo = "user:se/cret", .albumgrab = kRuns, .legacy = kRuns},
        {.name = "RawHash", .userInfo = "user:se#cret", .albumgrab = kRuns, .legacy = kRuns},
        {.name = "RawQuestionMark",
         .userInfo = "user:se?cret",
         .albumgrab = kRuns,
         .legacy = kRuns},
    })),
    agtest::CaseName<ListPassword::ParamType>);

} // namespace
} // namespace clitest
