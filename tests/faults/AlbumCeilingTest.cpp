// The command line of the real executables against albums that declare far more photos than
// any album holds (2147483647):
// - the second Ctrl-C ends the program within a second, whatever the job holds.

#include "common/core/Cp1251.h"
#include "tests/faults/AlbumSites.h"
#include "tests/faults/FaultScene.h"
#include "tests/faults/JobProcess.h"
#include "tests/faults/Sandbox.h"
#include "tests/support/FolderListing.h"
#include "tests/support/LoopbackServer.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>

namespace faults {
namespace {

using namespace std::chrono_literals;
using Reply = agtest::LoopbackServer::Reply;

const std::string kDeclared = "2147483647";

// --- The second Ctrl-C -----------------------------------------------------------------------

/// VmRSS of process `pid` in KiB; 0 when it cannot be read.
long ResidentKb(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

/// Page `page` (from 1) of an album that declares 2147483647 photos: 100,000 photo rows that
/// no other page has. The album's first page is its page 1.
std::string PageOfTheLargestAlbum(Program program, long long page) {
    const bool current = program == Program::Albumgrab;
    std::string text = "<div class=\"photoname\">" + kDeclared + " " + ag::Utf8ToCp1251("фото") +
                       "</div>" + (current ? "\n" : "\r\n");
    for (long long i = 0; i < 100000; ++i) {
        const std::string n = std::to_string((page - 1) * 100000 + i);
        text += current ? "<tr><td class=\"picture\"><a href=\"/users/ivan/7/p" + n +
                              "/\"></a></td>\n<td class=\"middle2\"><div class=\"photoname\"> "
                              "<b>Photo " +
                              n + "</b></div></td></tr>\n"
                        : "<a href=\"/image.php?id=" + n + "\"><img src=\"/photos/thumbnail/" + n +
                              ".jpg\"></a>\r\n<b class=notitle>Photo " + n + "</b>\r\n";
    }
    return text;
}

/// Past this much resident memory the job is stopped whatever it is doing.
constexpr long kHeldBoundKb = 1024 * 1024;

class SecondCtrlC : public testing::TestWithParam<Program> {};

// Pages of 100,000 distinct links each; the presses come once the job holds the most it will
// (its photos have begun), or holds 1 GiB, whichever comes first. The program ends within a
// second of the second press, stopped, with nothing staged or left in the temporary folder.
TEST_P(SecondCtrlC, EndsTheProgramWithinASecondWhateverTheJobHolds) {
    const Program program = GetParam();
    if (ExecutableOf(program).empty())
        GTEST_SKIP() << NameOf(program) << " is not built";
    Sandbox sandbox;
    ASSERT_TRUE(sandbox.IsValid());
    agtest::LoopbackServer server;
    const bool current = program == Program::Albumgrab;
    const std::string first = current ? "/users/ivan/7/" : "/album.php?id=77";
    const std::string pageKey = first + (current ? "?page=" : "&pager=");
    server.SetFallback([program, first, pageKey](const agtest::LoopbackServer::Request& request) {
        if (request.target == first)
            return Reply::Ok(PageOfTheLargestAlbum(program, 1));
        if (request.target.rfind(pageKey, 0) == 0)
            return Reply::Ok(
                PageOfTheLargestAlbum(program, std::stoll(request.target.substr(pageKey.size()))));
        // A photo is held until the presses end it.
        Reply held = Reply::Ok(std::string(4000, 'x'));
        held.stall = 60s;
        return held;
    });
    sandbox.Prepare(Scene{});
    const std::string temporary = std::string(std::getenv("TMPDIR"));

    QProcess process;
    StartJob(process, program, server.Base(), sandbox.Destination());
    ASSERT_TRUE(process.waitForStarted());
    std::string err;
    long held = 0;
    const auto limit = std::chrono::steady_clock::now() + 120s;
    while (err.find("Скачивание: изображение 1 из ") == std::string::npos &&
           process.state() == QProcess::Running && std::chrono::steady_clock::now() < limit) {
        process.waitForReadyRead(20);
        err += process.readAllStandardError().toStdString();
        held = ResidentKb(process.processId());
        if (held > kHeldBoundKb)
            break;
    }
    ASSERT_EQ(process.state(), QProcess::Running) << err;
    std::this_thread::sleep_for(200ms);
    held = std::max(held, ResidentKb(process.processId()));
    const auto pid = static_cast<pid_t>(process.processId());
    ::kill(pid, SIGINT);
    std::this_thread::sleep_for(100ms);
    ::kill(pid, SIGINT);
    const auto pressed = std::chrono::steady_clock::now();
    const bool ended = process.waitForFinished(60000);
    const auto took = std::chrono::steady_clock::now() - pressed;
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    ASSERT_TRUE(ended) << "the second Ctrl-C did not end the program";
    err += process.readAllStandardError().toStdString();
    std::printf("%s: second Ctrl-C while holding %ld MiB: ended after %.3f s\n", NameOf(program),
                held / 1024, std::chrono::duration<double>(took).count());
    EXPECT_LT(took, 1s) << "holding " << held / 1024 << " MiB";
    EXPECT_EQ(process.exitCode(), 130) << err;
    EXPECT_TRUE(err.ends_with("Прервано\n")) << err.substr(err.size() > 500 ? err.size() - 500 : 0);
    EXPECT_TRUE(sandbox.DestinationEntries().empty()) << "a staged photo was left behind";
    EXPECT_TRUE(agtest::EntryNames(temporary).empty()) << "a page file was left behind";
}

INSTANTIATE_TEST_SUITE_P(Programs, SecondCtrlC,
                         testing::Values(Program::Albumgrab, Program::Legacy),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

} // namespace
} // namespace faults
