// Text from a hostile site printed by the command line of the real executables: what reaches
// the terminal holds no control character but line feeds, no character that hides or reorders
// text, and no reason phrase or address of more than 300 characters; the site's text is shown
// escaped, and cut with "…".

#include "common/core/JobTexts.h"
#include "tests/faults/AlbumSites.h"
#include "tests/faults/FaultScene.h"
#include "tests/faults/JobProcess.h"
#include "tests/faults/Sandbox.h"
#include "tests/support/CaseName.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace faults {
namespace {

using Reply = agtest::LoopbackServer::Reply;

/// A status line that sets the terminal's title, rings and wipes the screen.
const std::string kHostileReason = "Not Found \x1b]2;owned\x07\x1b[2J\xC2\x9B"
                                   "31m";
const std::string kShownReason = "Not Found \\033]2;owned\\007\\033[2J\\302\\23331m";

/// The first byte of `text` that a terminal would act on (a control character other than a
/// line feed), or npos.
std::size_t FirstControl(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F ||
            (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0))
            return i;
    }
    return std::string::npos;
}

struct HostileCase {
    std::string name;
    Program program;
    /// Where the hostile reason is sent: the album page, or photo 2.
    bool onAlbumPage;
    int exitStatus;
    /// Whether the program prints the reason (albumgrab's failure message and its failed
    /// photo's line name the status line; albumgrab-legacy reads an error page as a page
    /// without a count, and names a failed photo by its status code alone).
    bool showsReason;
};

using agtest::PrintTo;

class HostileStatusLine : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileStatusLine, ReachesTheTerminalEscaped) {
    const HostileCase& c = GetParam();
    if (ExecutableOf(c.program).empty())
        GTEST_SKIP() << NameOf(c.program) << " is not built";
    Sandbox sandbox;
    ASSERT_TRUE(sandbox.IsValid());
    Scene scene = DefaultScene();
    const Reply hostile = Reply::Status(404, kHostileReason, "<html>gone</html>");
    if (c.onAlbumPage)
        scene.firstPageReply = hostile;
    else
        scene.photoReplies[1] = hostile;
    sandbox.Prepare(scene);
    agtest::LoopbackServer server;
    ServeScene(server, c.program, scene);

    const agtest::ChildRun run =
        RunJob(c.program, server.Base(), sandbox.Destination(), std::chrono::seconds(30));
    ASSERT_FALSE(run.killedOverTime);
    const std::string& out = run.output;
    const std::string& err = run.error;
    EXPECT_EQ(run.exitCode, c.exitStatus) << err;
    EXPECT_EQ(FirstControl(out), std::string::npos) << out;
    EXPECT_EQ(FirstControl(err), std::string::npos) << err;
    if (c.showsReason) {
        EXPECT_NE(err.find(kShownReason), std::string::npos) << err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileStatusLine,
    testing::Values(HostileCase{"AlbumPage", Program::Albumgrab, true, 1, true},
                    HostileCase{"Photo", Program::Albumgrab, false, 4, true},
                    HostileCase{"LegacyAlbumPage", Program::Legacy, true, 3, false},
                    HostileCase{"LegacyPhoto", Program::Legacy, false, 4, false}),
    agtest::CaseName<HostileCase>);

/// The characters that hide or reorder the text around them, as UTF-8: the direction
/// embeddings, overrides and isolates, the Arabic letter mark, the zero-width characters and
/// marks, the byte order mark and the soft hyphen.
const std::vector<std::string> kHidingCharacters = {
    "\u202A", "\u202B", "\u202C", "\u202D", "\u202E", "\u2066", "\u2067", "\u2068", "\u2069",
    "\u061C", "\u200B", "\u200C", "\u200D", "\u200E", "\u200F", "\uFEFF", "\u00AD"};

/// Every one of them, in a reason phrase: a file name spelt backwards by an override, among
/// others.
const std::string kHidingReason = "Not Found \u202Egpj.exe\u202C\u202A\u202B\u202D\u2066\u2067"
                                  "\u2068\u2069\u061C\u200B\u200C\u200D\u200E\u200F\uFEFF\u00AD";
const std::string kShownHidingReason =
    "Not Found \\342\\200\\256gpj.exe\\342\\200\\254\\342\\200\\252\\342\\200\\253\\342\\200\\255"
    "\\342\\201\\246\\342\\201\\247\\342\\201\\250\\342\\201\\251\\330\\234\\342\\200\\213"
    "\\342\\200\\214\\342\\200\\215\\342\\200\\216\\342\\200\\217\\357\\273\\277\\302\\255";

/// Longest reason phrase or address that a message shows whole, in characters.
constexpr std::size_t kShownCharacters = 300;

/// `text` (ASCII) as a message shows it when it is longer than kShownCharacters.
std::string Cut(const std::string& text) {
    return text.substr(0, kShownCharacters) + "…";
}

/// A photo number and name long enough to give an address of well over 300 characters.
const std::string kLongId(1000, 'x');

struct SiteTextCase {
    std::string name;
    Program program;
    /// Puts the site's text into the default album.
    std::function<void(Scene&)> inject;
    int exitStatus;
    /// What standard error must hold, given the site's base address.
    std::function<std::vector<std::string>(const std::string& base)> shown;
    /// What it must not hold.
    std::vector<std::string> hidden;
};

class SiteText : public testing::TestWithParam<SiteTextCase> {};

TEST_P(SiteText, CannotHideReorderOrFloodTheTerminal) {
    const SiteTextCase& c = GetParam();
    if (ExecutableOf(c.program).empty())
        GTEST_SKIP() << NameOf(c.program) << " is not built";
    Sandbox sandbox;
    ASSERT_TRUE(sandbox.IsValid());
    Scene scene = DefaultScene();
    c.inject(scene);
    sandbox.Prepare(scene);
    agtest::LoopbackServer server;
    ServeScene(server, c.program, scene);

    const agtest::ChildRun run =
        RunJob(c.program, server.Base(), sandbox.Destination(), std::chrono::seconds(30));
    const std::string& err = run.error;
    ASSERT_FALSE(run.killedOverTime) << err;
    EXPECT_EQ(run.exitCode, c.exitStatus) << err;
    const std::string& out = run.output;
    for (const std::string& hiding : kHidingCharacters) {
        EXPECT_EQ(out.find(hiding), std::string::npos) << out;
        EXPECT_EQ(err.find(hiding), std::string::npos) << err;
    }
    for (const std::string& part : c.shown(server.Base()))
        EXPECT_NE(err.find(part), std::string::npos) << "missing: " << part << "\n" << err;
    for (const std::string& part : c.hidden)
        EXPECT_EQ(err.find(part), std::string::npos) << "shown: " << part << "\n" << err;
}

/// Photo 2, answered 404, is titled with a soft hyphen in it, so that its line names a file
/// whose name holds a character that hides itself on a terminal.
void SoftHyphenInTheMissingPhotosTitle(Scene& s) {
    s.photos[1].title = "Фото\u00AD2";
    s.photos[1].fileName = s.photos[1].title + ".jpg";
    s.existing.erase("Фото 2.jpg");
    s.photoReplies[1] = Reply::Status(404, "Not Found", "gone");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SiteText,
    testing::Values(
        SiteTextCase{
            "HidingCharactersInAReasonPhrase",
            Program::Albumgrab,
            [](Scene& s) { s.photoReplies[1] = Reply::Status(404, kHidingReason, "gone"); },
            4,
            [](const std::string&) { return std::vector{kShownHidingReason}; },
            {}},
        SiteTextCase{
            "LegacyHidingCharactersInAReasonPhrase",
            Program::Legacy,
            [](Scene& s) { s.photoReplies[1] = Reply::Status(404, kHidingReason, "gone"); },
            4,
            [](const std::string&) { return std::vector{kShownHidingReason}; },
            {}},
        // The title names the photo's file, which its line shows. A Windows-1251 page can
        // hold no hiding character but the soft hyphen (0xAD).
        SiteTextCase{"HidingCharactersInATitle",
                     Program::Albumgrab,
                     SoftHyphenInTheMissingPhotosTitle,
                     4,
                     [](const std::string&) {
                         return std::vector<std::string>{"(Фото\\302\\2552.jpg): 404 Not Found"};
                     },
                     {}},
        SiteTextCase{"LegacyHidingCharactersInATitle",
                     Program::Legacy,
                     SoftHyphenInTheMissingPhotosTitle,
                     4,
                     [](const std::string&) {
                         return std::vector<std::string>{"(Фото\\302\\2552.jpg): 404 Not Found"};
                     },
                     {}},
        SiteTextCase{"LongReasonPhrase",
                     Program::Albumgrab,
                     [](Scene& s) {
                         s.photoReplies[1] = Reply::Status(404, std::string(5000, 'r'), "gone");
                     },
                     4,
                     [](const std::string&) {
                         return std::vector{"): 404 " + Cut(std::string(5000, 'r')) + "; адрес: "};
                     },
                     {std::string(kShownCharacters + 1, 'r')}},
        SiteTextCase{"LegacyLongReasonPhrase",
                     Program::Legacy,
                     [](Scene& s) {
                         s.photoReplies[1] = Reply::Status(404, std::string(5000, 'r'), "gone");
                     },
                     4,
                     [](const std::string&) {
                         return std::vector{"): 404 " + Cut(std::string(5000, 'r')) + "; адрес: "};
                     },
                     {std::string(kShownCharacters + 1, 'r')}},
        SiteTextCase{"LongAddress",
                     Program::Albumgrab,
                     [](Scene& s) {
                         s.photoIdSuffix = kLongId;
                         s.photoReplies[1] = Reply::Status(404, "Not Found", "gone");
                     },
                     4,
                     [](const std::string& base) {
                         return std::vector{
                             "; адрес: " + Cut(base + PhotoTarget(Program::Albumgrab, 1, kLongId)) +
                             "\n"};
                     },
                     {std::string(kShownCharacters, 'x')}},
        SiteTextCase{"LegacyLongAddress",
                     Program::Legacy,
                     [](Scene& s) {
                         s.photoIdSuffix = kLongId;
                         s.photoReplies[1] = Reply::Status(404, "Not Found", "gone");
                     },
                     4,
                     [](const std::string&) {
                         return std::vector{
                             "; адрес: " + Cut(PhotoTarget(Program::Legacy, 1, kLongId)) + "\n"};
                     },
                     {std::string(kShownCharacters, 'x')}},
        // A photo without an answer fails alone; its line names the address.
        SiteTextCase{"LegacyLongAddressOfAPhotoWithoutAnAnswer",
                     Program::Legacy,
                     [](Scene& s) {
                         s.photoIdSuffix = kLongId;
                         Reply dropped = Reply::Ok(s.photos[1].body);
                         dropped.dropAfter = 100;
                         s.photoReplies[1] = dropped;
                     },
                     4,
                     [](const std::string&) {
                         return std::vector{
                             std::string("): ") + ag::texts::kConnectionDropped +
                             "; адрес: " + Cut(PhotoTarget(Program::Legacy, 1, kLongId)) + "\n"};
                     },
                     {std::string(kShownCharacters, 'x')}}),
    agtest::CaseName<SiteTextCase>);

} // namespace
} // namespace faults
