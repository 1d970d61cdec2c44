// The options of a rerun with an archive: --download-archive and -A/--abort.

#include "tests/cli/CommandLineOptionsTest.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

namespace {

using namespace ag::cli::test;
using agtest::PrintTo;

struct ArchiveOptionsCase {
    std::string name;
    std::vector<std::string> arguments; ///< after the program's name
    int exitStatus;                     ///< -1: a job is to run
    /// For bad usage: what the message says; for a job: the archive it gets.
    std::string errorPart = {};
    std::optional<std::string> archive = {};
    int abortAfter = 0;
};

class ArchiveOptionsTest : public testing::TestWithParam<ArchiveOptionsCase> {};

TEST_P(ArchiveOptionsTest, TakeTheirValuesOrAreBadUsage) {
    const ArchiveOptionsCase& c = GetParam();
    const auto parsed = ParseAs(true, c.arguments);
    if (c.exitStatus >= 0) {
        EXPECT_FALSE(parsed.invocation.has_value());
        EXPECT_EQ(parsed.exitStatus, c.exitStatus);
        EXPECT_NE(parsed.err.find(c.errorPart), std::string::npos) << parsed.err;
        return;
    }
    ASSERT_TRUE(parsed.invocation.has_value()) << parsed.err;
    EXPECT_EQ(parsed.invocation->downloadArchive, c.archive);
    EXPECT_EQ(parsed.invocation->abortAfter, c.abortAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveOptionsTest,
    testing::Values(
        ArchiveOptionsCase{.name = "NoneGiven", .arguments = {kAlbum, kFolder}, .exitStatus = -1},
        ArchiveOptionsCase{.name = "ArchiveAsTyped",
                           .arguments = {"--download-archive", "~/a b.sqlite", kAlbum, kFolder},
                           .exitStatus = -1,
                           .archive = "~/a b.sqlite"},
        ArchiveOptionsCase{.name = "ArchiveEmpty",
                           .arguments = {"--download-archive=", kAlbum, kFolder},
                           .exitStatus = 2,
                           .errorPart = "--download-archive needs the name of a file"},
        ArchiveOptionsCase{.name = "AbortWithTheArchive",
                           .arguments = {"-A", "5", "--download-archive", "a", kAlbum, kFolder},
                           .exitStatus = -1,
                           .archive = "a",
                           .abortAfter = 5},
        ArchiveOptionsCase{.name = "AbortWithSkipExisting",
                           .arguments = {kAlbum, kFolder, "--skip-existing", "--abort=1"},
                           .exitStatus = -1,
                           .abortAfter = 1},
        ArchiveOptionsCase{.name = "AbortAlone",
                           .arguments = {"-A", "5", kAlbum, kFolder},
                           .exitStatus = 2,
                           .errorPart = "--abort needs --download-archive or --skip-existing"},
        ArchiveOptionsCase{.name = "AbortZero",
                           .arguments = {"-A0", "--skip-existing", kAlbum, kFolder},
                           .exitStatus = 2,
                           .errorPart = "--abort needs a whole number from 1 to 100000"},
        ArchiveOptionsCase{.name = "AbortPastTheCeiling",
                           .arguments = {"-A", "100001", "--skip-existing", kAlbum, kFolder},
                           .exitStatus = 2,
                           .errorPart = "--abort needs a whole number"},
        ArchiveOptionsCase{.name = "AbortNoNumber",
                           .arguments = {"--abort", "five", "--skip-existing", kAlbum, kFolder},
                           .exitStatus = 2,
                           .errorPart = "--abort needs a whole number"}),
    agtest::CaseName<ArchiveOptionsCase>);

} // namespace
