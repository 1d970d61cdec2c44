// The album number of an album address, as the window's job asks the site for it and as the
// command line takes or refuses the address: the value of the query parameter named "id".

#include "albumgrab-legacy/Http10Client.h"
#include "albumgrab-legacy/LineLayout.h"
#include "albumgrab-legacy/PageScan.h"
#include "albumgrab-legacy/cli/CommandLine.h"
#include "common/cli/CommandLineOptions.h"
#include "common/core/AlbumRun.h"
#include "tests/support/CaseName.h"
#include "tests/support/FakeWindow.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScopedVariable.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct AlbumNumberCase {
    const char* name;
    /// What follows the site in the album address.
    std::string rest;
    /// The number the window's job asks the site for ("/album.php?id=<number>").
    std::string number;
    /// The command line refuses the address as bad usage.
    bool refused;
};

using agtest::PrintTo;

class AlbumNumber : public ::testing::TestWithParam<AlbumNumberCase> {};

TEST_P(AlbumNumber, IsWhatTheWindowAsksFor) {
    const AlbumNumberCase& c = GetParam();
    EXPECT_EQ(legacy::AlbumIdOf("http://h" + c.rest), c.number);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const agtest::ScopedVariable tmpdir{"TMPDIR", dir.path().toStdString()};
    agtest::LoopbackServer server; // answers 404: the job ends at its first page
    agtest::FakeWindow window;
    window.album = server.Base() + c.rest;
    window.folder = dir.path().toStdString() + "/photos";
    legacy::Http10Client getter;
    legacy::LineLayout layout;
    ag::AlbumRun(window, window, layout, getter).Run(server.Base());
    ASSERT_FALSE(server.Targets().empty());
    EXPECT_EQ(server.Targets().front(), "/album.php?id=" + c.number);
}

TEST_P(AlbumNumber, IsNeededOnTheCommandLine) {
    const AlbumNumberCase& c = GetParam();
    const ag::cli::ProgramInfo program = ag::cli::CommandLineInfo(legacy::Description());
    const ag::cli::ParsedCommandLine parsed =
        ag::cli::ParseCommandLine(program, {program.name, "http://h" + c.rest, "photos"});
    if (c.refused) {
        EXPECT_FALSE(parsed.invocation);
        EXPECT_EQ(parsed.exitStatus, 2);
        EXPECT_NE(parsed.err.find("ALBUM_ADDRESS names no album number"), std::string::npos)
            << parsed.err;
    } else {
        ASSERT_TRUE(parsed.invocation) << parsed.err;
        EXPECT_EQ(legacy::AlbumIdOf(parsed.invocation->album), c.number);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Legacy, AlbumNumber,
    ::testing::Values(
        AlbumNumberCase{"Plain", "/album.php?id=1234", "1234", false},
        AlbumNumberCase{"FurtherParameters", "/album.php?id=1234&sort=2", "1234", false},
        AlbumNumberCase{"TrailingSlash", "/album.php?id=77/", "77", false},
        AlbumNumberCase{"IdAfterUid", "/album.php?uid=5&id=6", "6", false},
        AlbumNumberCase{"LettersAfterTheDigits", "/album.php?id=6x", "6", false},
        AlbumNumberCase{"FirstOfTwoIds", "/album.php?id=6&id=7", "6", false},
        AlbumNumberCase{"IdAfterAnEmptyParameter", "/album.php?&id=8#top", "8", false},
        AlbumNumberCase{"OnlyPid", "/album.php?pid=3", "", true},
        AlbumNumberCase{"UpperCaseName", "/album.php?ID=6", "", true},
        AlbumNumberCase{"Minus", "/album.php?id=-6", "", true},
        AlbumNumberCase{"EmptyValue", "/album.php?id=", "", true},
        AlbumNumberCase{"NameWithoutValue", "/album.php?id&x=1", "", true},
        AlbumNumberCase{"NoDigit", "/album.php?id=abc", "", true},
        AlbumNumberCase{"OtherParameter", "/album.php?album=9", "", true},
        AlbumNumberCase{"InThePathOnly", "/id=6/album.php", "", true},
        AlbumNumberCase{"InTheFragmentOnly", "/album.php?x=1#id=6", "", true},
        AlbumNumberCase{"NoQuery", "/album.php", "", true}),
    agtest::CaseName<AlbumNumber::ParamType>);

} // namespace
