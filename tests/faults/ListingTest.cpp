// -g of the real executables against albums that lack photos or hold an address that cannot be
// requested: the list is printed as far as it goes, what it lacks is named on standard error as
// a download names it, and the exit status says that photos are missing. Nothing is written.

#include "common/core/JobTexts.h"

#include "tests/faults/AlbumSites.h"
#include "tests/faults/FaultScene.h"
#include "tests/faults/JobProcess.h"
#include "tests/faults/Sandbox.h"
#include "tests/support/CaseName.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace faults {
namespace {

using Reply = agtest::LoopbackServer::Reply;

/// The album's second page, as the layout of `program` addresses it.
std::string SecondPage(Program program) {
    return program == Program::Albumgrab ? "/users/ivan/7/?page=2" : "/album.php?id=77&pager=2";
}

/// The album declares five photos; its first page lists the three of the default album, and its
/// second page answers `secondPage`.
void FiveDeclared(Scene& scene, Program program, std::optional<Reply> secondPage) {
    scene.declared = "5";
    Scene empty;
    empty.declared = "5";
    scene.extraRoutes[SecondPage(program)] =
        secondPage ? *secondPage : Reply::Ok(AlbumPage(program, empty));
}

struct ListingEnd {
    int exitStatus;
    /// The photos (from 0) listed, in order.
    std::vector<int> listed;
    /// The photo (from 0) listed with an empty address field; none when negative.
    int emptyAddress = -1;
    /// Lines that standard error must hold, given the site's base address.
    std::function<std::vector<std::string>(const std::string& base)> errLines = {};
};

struct ListingCase {
    std::string name;
    std::function<void(Scene&, Program)> inject;
    ListingEnd albumgrab;
    ListingEnd legacy;

    const ListingEnd& For(Program program) const {
        return program == Program::Albumgrab ? albumgrab : legacy;
    }
};

using agtest::PrintTo;

using agtest::LinesOf;

std::vector<std::string> TabFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

class Listing : public testing::TestWithParam<std::tuple<Program, ListingCase>> {};

TEST_P(Listing, ListsWhatItCanAndSaysWhatIsMissing) {
    const auto& [program, c] = GetParam();
    if (ExecutableOf(program).empty())
        GTEST_SKIP() << NameOf(program) << " is not built";
    const ListingEnd& expected = c.For(program);
    Sandbox sandbox;
    ASSERT_TRUE(sandbox.IsValid());
    Scene scene = DefaultScene();
    c.inject(scene, program);
    sandbox.Prepare(scene);
    const auto before = sandbox.DestinationEntries();
    agtest::LoopbackServer server;
    ServeScene(server, program, scene);

    const agtest::ChildRun run =
        RunJob(program, server.Base(), sandbox.Destination(), std::chrono::seconds(30), {"-g"});
    ASSERT_FALSE(run.killedOverTime);
    const std::string& out = run.output;
    const std::string& err = run.error;
    EXPECT_EQ(run.exitCode, expected.exitStatus) << err;

    const std::vector<std::string> lines = LinesOf(out);
    ASSERT_EQ(lines.size(), expected.listed.size()) << out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int k = expected.listed[i];
        const std::vector<std::string> fields = TabFields(lines[i]);
        ASSERT_EQ(fields.size(), 4u) << lines[i];
        EXPECT_EQ(fields[0], std::to_string(i + 1));
        EXPECT_EQ(fields[1], scene.photos[static_cast<std::size_t>(k)].fileName);
        if (k == expected.emptyAddress)
            EXPECT_EQ(fields[2], "") << lines[i];
        else
            EXPECT_TRUE(fields[2].ends_with(PhotoTarget(program, k))) << lines[i];
    }
    if (expected.errLines)
        for (const std::string& line : expected.errLines(server.Base()))
            EXPECT_NE(err.find(line + "\n"), std::string::npos) << "missing: " << line << "\n"
                                                                << err;
    EXPECT_EQ(sandbox.DestinationEntries(), before) << "a listing writes nothing";
    for (const std::string& target : server.Targets())
        for (int k = 0; k < static_cast<int>(scene.photos.size()); ++k)
            EXPECT_NE(target, PhotoTarget(program, k)) << "a listing requests no photo";
}

std::vector<ListingCase> Cases() {
    const auto notFound = [](const std::string&) {
        return std::vector{ag::texts::PhotosNotFound(5, 3)};
    };
    return {
        {"EveryPhotoListed", [](Scene&, Program) {}, ListingEnd{0, {0, 1, 2}},
         ListingEnd{0, {0, 1, 2}}},
        {"PagesGiveFewerThanTheAlbumDeclares",
         [](Scene& s, Program p) { FiveDeclared(s, p, std::nullopt); },
         ListingEnd{4, {0, 1, 2}, -1, notFound}, ListingEnd{4, {0, 1, 2}, -1, notFound}},
        // albumgrab ends at the page; the legacy program reads it as a page without photos.
        {"SecondPageAnswered404",
         [](Scene& s, Program p) { FiveDeclared(s, p, Reply::Status(404, "Not Found", "gone")); },
         ListingEnd{1,
                    {},
                    -1,
                    [](const std::string& base) {
                        return std::vector{
                            ag::texts::PageStep(base + SecondPage(Program::Albumgrab)) +
                            ": 404 Not Found"};
                    }},
         ListingEnd{4,
                    {0, 1, 2},
                    -1,
                    [](const std::string& base) {
                        return std::vector{
                            ag::texts::PageNotRead(2, "404 Not Found",
                                                   base + SecondPage(Program::Legacy)),
                            ag::texts::PhotosNotFound(5, 3)};
                    }}},
        // albumgrab reads the page without its carriage returns; the legacy line ends at it and
        // gives an empty address, which no request can take.
        {"AddressWithACarriageReturn", [](Scene& s, Program) { s.carriageReturnIn = 1; },
         ListingEnd{0, {0, 1, 2}},
         ListingEnd{4,
                    {0, 1, 2},
                    1,
                    [](const std::string&) {
                        return std::vector{ag::texts::PhotoNotStored(2, "Фото 2.jpg",
                                                                     ag::texts::kEmptyAddress, "")};
                    }}},
    };
}

INSTANTIATE_TEST_SUITE_P(Rows, Listing,
                         testing::Combine(testing::Values(Program::Albumgrab, Program::Legacy),
                                          testing::ValuesIn(Cases())),
                         agtest::CaseName<Listing::ParamType>);

} // namespace
} // namespace faults
