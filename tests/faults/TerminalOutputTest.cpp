// Text from a hostile site printed by the command line of the real executables: what reaches
// the terminal holds no control character but line feeds, and the site's text is shown
// escaped.

#include "tests/faults/AlbumSites.h"
#include "tests/faults/FaultScene.h"
#include "tests/faults/JobProcess.h"
#include "tests/faults/Sandbox.h"
#include "tests/support/LoopbackServer.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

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

void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.name;
}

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

    QProcess process;
    StartJob(process, c.program, server.Base(), sandbox.Destination());
    ASSERT_TRUE(process.waitForFinished(30000));
    const std::string out = process.readAllStandardOutput().toStdString();
    const std::string err = process.readAllStandardError().toStdString();
    EXPECT_EQ(process.exitCode(), c.exitStatus) << err;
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
    [](const testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

} // namespace
} // namespace faults
