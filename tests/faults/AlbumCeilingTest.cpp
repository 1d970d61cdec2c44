// The command line of the real executables against albums that declare far more photos than
// any album holds (2147483647):
// - the job takes the first 100,000 photos, says once on standard error that the album
//   declares more than it takes, asks for no page after the one that gave them, and counts the
//   rest as not stored (exit status 4 when it runs through);
// - the second Ctrl-C ends the program within a second, whatever the job holds.

#include "common/core/Cp1251.h"
#include "tests/faults/AlbumSites.h"
#include "tests/faults/ChildProcess.h"
#include "tests/faults/FaultScene.h"
#include "tests/faults/JobProcess.h"
#include "tests/faults/Sandbox.h"
#include "tests/support/CaseName.h"
#include "tests/support/FolderListing.h"
#include "tests/support/LoopbackServer.h"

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
const std::string kNotice = "Альбом объявляет 2147483647 фотографий; берутся первые 100000";

/// How often `part` occurs in `text`.
int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

/// 100,000 photos on the album's one page, all of them titled "Фото" (so named "Фото",
/// "Фото1"...), with an album that declares 2147483647.
Scene LargestAlbum() {
    Scene scene;
    for (int k = 0; k < 100000; ++k)
        scene.photos.push_back(Photo{
            "Фото", (k == 0 ? "Фото" : "Фото" + std::to_string(k)) + ".jpg", PhotoBody(k, 32)});
    scene.declared = kDeclared;
    return scene;
}

/// The target of album page 2 in `program`'s layout.
std::string SecondPage(Program program) {
    return program == Program::Albumgrab ? "/users/ivan/7/?page=2" : "/album.php?id=77&pager=2";
}

// albumgrab, told to leave alone files already there, finds every one of the 100,000 taken:
// the job runs through without a photo request.
TEST(AlbumCeiling, JobThatRunsThroughCountsTheRestAsNotStored) {
    if (ExecutableOf(Program::Albumgrab).empty())
        GTEST_SKIP() << "albumgrab is not built";
    Sandbox sandbox;
    ASSERT_TRUE(sandbox.IsValid());
    const Scene scene = LargestAlbum();
    sandbox.Prepare(scene);
    for (const Photo& photo : scene.photos)
        std::ofstream(sandbox.Destination() + "/" + photo.fileName) << "kept";
    agtest::LoopbackServer server;
    ServeScene(server, Program::Albumgrab, scene);

    const ChildRun run = RunJob(Program::Albumgrab, server.Base(), sandbox.Destination(), 120s,
                                {"-q", "--skip-existing"});
    ASSERT_FALSE(run.killedOverTime) << "the job did not end";
    const std::string& out = run.output;
    const std::string& err = run.error;
    EXPECT_EQ(run.exitCode, 4) << err;
    EXPECT_EQ(out, "Готово. Скачано 0 изображений\n");
    EXPECT_EQ(err,
              kNotice +
                  "\nСохранено 0, пропущено (уже были в папке) 100000, не сохранено 2147383647\n");
    EXPECT_EQ(server.TimesRequested(SecondPage(Program::Albumgrab)), 0);
    EXPECT_EQ(server.TimesRequested(PhotoTarget(Program::Albumgrab, 0)), 0);
}

class AlbumCeilingStop : public testing::TestWithParam<Program> {};

// Ctrl-C once the photos have begun: the notice came once, before them, and the photos counted
// are the 100,000 taken.
TEST_P(AlbumCeilingStop, NoticeComesOnceBeforeThePhotos) {
    const Program program = GetParam();
    if (ExecutableOf(program).empty())
        GTEST_SKIP() << NameOf(program) << " is not built";
    Sandbox sandbox;
    ASSERT_TRUE(sandbox.IsValid());
    const Scene scene = LargestAlbum();
    sandbox.Prepare(scene);
    agtest::LoopbackServer server;
    ServeScene(server, program, scene);

    RunningChild job = StartJob(program, server.Base(), sandbox.Destination());
    ASSERT_TRUE(job.Started());
    ASSERT_TRUE(job.WaitForError("Скачивание: изображение 1 из ", 60s))
        << job.Error().substr(0, 2000);
    job.Signal(SIGINT);
    const ChildRun run = job.Wait(60s);
    ASSERT_FALSE(run.killedOverTime) << "the first Ctrl-C did not end the job";
    const std::string& err = run.error;
    const std::string& out = run.output;
    EXPECT_EQ(run.exitCode, 130) << err.substr(0, 2000);
    EXPECT_TRUE(out.starts_with("Отменено! Скачано ")) << out;
    EXPECT_EQ(Occurrences(err, kNotice + "\n"), 1) << err;
    EXPECT_LT(err.find(kNotice), err.find("Скачивание: изображение 1 из 100000 ...")) << err;
    EXPECT_EQ(Occurrences(err, "Получение информации: страница "), 1) << "one page";
    EXPECT_EQ(server.TimesRequested(SecondPage(program)), 0);
}

INSTANTIATE_TEST_SUITE_P(Programs, AlbumCeilingStop,
                         testing::Values(Program::Albumgrab, Program::Legacy),
                         agtest::CaseName<AlbumCeilingStop::ParamType>);

// --- The second Ctrl-C -----------------------------------------------------------------------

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
    // A photo is held until the presses end it.
    Reply heldPhoto = Reply::Ok(std::string(4000, 'x'));
    heldPhoto.stall = 60s;
    ServeTheLargestAlbum(server, program, heldPhoto);
    sandbox.Prepare(Scene{});
    const std::string temporary = std::string(std::getenv("TMPDIR"));

    RunningChild job = StartJob(program, server.Base(), sandbox.Destination());
    ASSERT_TRUE(job.Started());
    long held = 0;
    job.WaitUntil(
        [&] {
            held = ResidentKb(job.Pid());
            return job.Error().find("Скачивание: изображение 1 из ") != std::string::npos ||
                   held > kHeldBoundKb;
        },
        120s);
    ASSERT_TRUE(job.Running()) << job.Error();
    std::this_thread::sleep_for(200ms);
    held = std::max(held, ResidentKb(job.Pid()));
    job.Signal(SIGINT);
    std::this_thread::sleep_for(100ms);
    job.Signal(SIGINT);
    const auto pressed = std::chrono::steady_clock::now();
    const ChildRun run = job.Wait(60s);
    const auto took = std::chrono::steady_clock::now() - pressed;
    ASSERT_FALSE(run.killedOverTime) << "the second Ctrl-C did not end the program";
    const std::string& err = run.error;
    std::printf("%s: second Ctrl-C while holding %ld MiB: ended after %.3f s\n", NameOf(program),
                held / 1024, std::chrono::duration<double>(took).count());
    EXPECT_LT(took, 1s) << "holding " << held / 1024 << " MiB";
    EXPECT_EQ(run.exitCode, 130) << err;
    // Nothing was stored: the destination stays empty.
    EXPECT_TRUE(err.ends_with("Прервано; сохранено изображений: 0\n"))
        << err.substr(err.size() > 500 ? err.size() - 500 : 0);
    EXPECT_TRUE(sandbox.DestinationEntries().empty()) << "a staged photo was left behind";
    EXPECT_TRUE(agtest::EntryNames(temporary).empty()) << "a page file was left behind";
}

INSTANTIATE_TEST_SUITE_P(Programs, SecondCtrlC,
                         testing::Values(Program::Albumgrab, Program::Legacy),
                         agtest::CaseName<SecondCtrlC::ParamType>);

} // namespace
} // namespace faults
