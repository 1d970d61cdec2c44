// --download-archive and -A end to end, in both programs against the sample site: each row is a
// scene of runs sharing one archive, each program's outcome in its column.

#include "common/archive/OpenDownloadArchive.h"
#include "tests/archive/ArchiveFixtures.h"
#include "tests/cli/EndToEnd.h"
#include "tests/support/CaseName.h"
#include "tests/support/FolderListing.h"
#include "tests/support/TestFiles.h"

#include <QFile>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <regex>
#include <thread>

namespace {

using namespace clitest;
using archivetest::Query;
using Clock = std::chrono::steady_clock;

enum class Scene {
    FirstRun,       ///< a new archive, in folders that do not exist yet
    Rerun,          ///< the same run again
    AnotherFolder,  ///< again, into another folder
    DeletedFiles,   ///< again, after three files were deleted
    AnotherPort,    ///< again, on the same site at another port
    NewerWithAbort, ///< again with -A 2, the site showing 3 newer photos in front
    Listing,        ///< a listing (-g) after the first run, and one with no archive yet
    CorruptArchive, ///< an archive whose bytes are no database
    TwoAtOnce,      ///< two runs at once into two folders, one archive
    KilledInAPhoto, ///< killed (SIGKILL) while a photo stalls, then run again
    BusyAtCtrlC,    ///< another process holds the archive; Ctrl-C ends the wait
    BusyToTheLimit, ///< another process holds the archive past the wait
};

struct Outcome {
    int exitCode;
    /// The last line on standard error of the scene's last run; empty for none.
    std::string tally;
    /// Photo requests of the scene's last run, as the site logged them; -1: not counted.
    int photoRequests;
    /// Records in the archive afterwards.
    int records;
};

struct ArchiveRow {
    const char* name;
    Scene scene;
    std::optional<Outcome> albumgrab;
    std::optional<Outcome> legacy;
};

const std::string kAllKnown = "Сохранено 0, пропущено (уже были в папке) 0, уже в архиве 25, не "
                              "сохранено 0";

/// The same outcome in both programs' columns.
ArchiveRow Both(const char* name, Scene scene, const Outcome& outcome) {
    return {name, scene, outcome, outcome};
}

const std::vector<ArchiveRow> kRows = {
    Both("FirstRun", Scene::FirstRun, {0, "", 25, 25}),
    Both("Rerun", Scene::Rerun, {0, kAllKnown, 0, 25}),
    Both("RerunIntoAnotherFolder", Scene::AnotherFolder, {0, kAllKnown, 0, 25}),
    Both("DeletedFilesAreNotFetchedAgain", Scene::DeletedFiles, {0, kAllKnown, 0, 25}),
    Both("AnotherPortIsTheSameSite", Scene::AnotherPort, {0, kAllKnown, 0, 25}),
    Both("NewerPhotosWithAbort", Scene::NewerWithAbort,
         {0, "Сохранено 3, пропущено (уже были в папке) 0, уже в архиве 2, не сохранено 0", 3, 28}),
    Both("ListingMarksKnownPhotos", Scene::Listing, {0, "", 0, 25}),
    Both("CorruptArchive", Scene::CorruptArchive, {1, "", 0, -1}),
    Both("TwoProcessesAtOnce", Scene::TwoAtOnce, {0, "", -1, 25}),
    Both("KilledInTheMiddleOfAPhoto", Scene::KilledInAPhoto,
         {0, "Сохранено 20, пропущено (уже были в папке) 0, уже в архиве 5, не сохранено 0", 20,
          25}),
    Both("BusyArchiveCtrlC", Scene::BusyAtCtrlC, {130, "", -1, 0}),
    Both("BusyArchivePastTheWait", Scene::BusyToTheLimit, {1, "", -1, 0}),
};

/// How many lines of a site's log ask for a photo.
int PhotoRequests(const std::string& log) {
    int count = 0;
    for (const std::string& line : Lines(log))
        count += std::regex_search(line, std::regex(" /photos?/")) ? 1 : 0;
    return count;
}

int NumberedPages(const std::string& log) {
    int count = 0;
    for (const std::string& line : Lines(log))
        count += std::regex_search(line, std::regex("[?&]pager?=")) ? 1 : 0;
    return count;
}

int Records(const std::string& archive) {
    const std::vector<std::string> rows = Query(archive, "SELECT count(*) FROM photos");
    return rows.size() == 1 && std::isdigit(static_cast<unsigned char>(rows[0][0]))
               ? std::stoi(rows[0])
               : -1;
}

/// Polls `ready` every 20 ms for up to 60 s; false when it never held.
bool WaitUntil(const std::function<bool()>& ready) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!ready()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class ArchiveTable : public ProgramTable<ArchiveRow> {
protected:
    std::string Archive() const { return dir_.path().toStdString() + "/sync/archive.sqlite"; }
    std::string Folder(const char* name) const { return dir_.path().toStdString() + "/" + name; }

    /// One run of the program on `site` into `folder`, with the archive and `options`.
    RunResult RunOn(const SampleSiteProcess& site, const std::string& folder,
                    const QStringList& options = {}) const {
        return clitest::Run(TheProgram().exe,
                            options + QStringList{"-q", "--download-archive", Q(Archive()),
                                                  Q(AlbumAddress(TheProgram(), site.Base())),
                                                  Q(folder)},
                            HeadlessEnvironment(site.Base()));
    }
    /// The program started on `site` into `folder`, with the archive.
    agtest::RunningChild StartOn(const SampleSiteProcess& site, const std::string& folder) const {
        return Start(TheProgram().exe,
                     {"-q", "--download-archive", Q(Archive()),
                      Q(AlbumAddress(TheProgram(), site.Base())), Q(folder)},
                     HeadlessEnvironment(site.Base()));
    }
    /// A first run that stores the whole album into folder "a".
    void FirstRun() {
        SampleSiteProcess site;
        const RunResult first = RunOn(site, Folder("a"));
        ASSERT_EQ(first.exitCode, 0) << first.err;
    }

    /// Runs the row's scene; gives its last run and the log of the site of that run.
    RunResult Play(std::string& log);
};

RunResult ArchiveTable::Play(std::string& log) {
    const Scene scene = Case().scene;
    if (scene == Scene::Rerun || scene == Scene::AnotherFolder || scene == Scene::DeletedFiles ||
        scene == Scene::AnotherPort || scene == Scene::NewerWithAbort || scene == Scene::Listing) {
        FirstRun();
        if (HasFatalFailure())
            return {};
    }
    switch (scene) {
    case Scene::FirstRun:
    case Scene::Rerun:
    case Scene::AnotherFolder:
    case Scene::DeletedFiles:
    case Scene::AnotherPort: {
        const std::string folder = scene == Scene::AnotherFolder ? Folder("b") : Folder("a");
        if (scene == Scene::DeletedFiles) {
            for (const int number : {1, 7, 25})
                EXPECT_TRUE(QFile::remove(Q(Folder("a") + "/" + PhotoFileName(number))));
        }
        // A site started anew gets another port.
        SampleSiteProcess site({"--log"});
        const RunResult run = RunOn(site, folder);
        log = site.StopAndReadLog();
        if (scene == Scene::FirstRun) {
            ExpectFolderHolds(folder, ExpectedFiles(25));
        } else if (scene == Scene::AnotherFolder) {
            EXPECT_TRUE(agtest::FileNames(folder).empty());
        } else if (scene == Scene::DeletedFiles) {
            EXPECT_EQ(agtest::FileNames(folder).size(), 22u);
        }
        return run;
    }
    case Scene::NewerWithAbort: {
        SampleSiteProcess site({"--log", "--newer-photos", "3"});
        const RunResult run = RunOn(site, Folder("a"), {"-A", "2"});
        log = site.StopAndReadLog();
        EXPECT_EQ(NumberedPages(log), 1) << log;
        EXPECT_EQ(agtest::FileNames(Folder("a")).size(), 28u);
        return run;
    }
    case Scene::Listing: {
        SampleSiteProcess site({"--log"});
        const RunResult listing = RunOn(site, Folder("a"), {"-g"});
        // A listing with an archive that does not exist yet makes none.
        const std::string missing = dir_.path().toStdString() + "/none/archive.sqlite";
        const RunResult unknown =
            clitest::Run(TheProgram().exe,
                         {"-g", "--download-archive", Q(missing),
                          Q(AlbumAddress(TheProgram(), site.Base())), Q(Folder("c"))},
                         HeadlessEnvironment(site.Base()));
        log = site.StopAndReadLog();
        const std::vector<std::string> lines = Lines(listing.out);
        EXPECT_EQ(lines.size(), 25u) << listing.out;
        for (const std::string& line : lines)
            EXPECT_TRUE(line.ends_with("\tknown")) << line;
        EXPECT_EQ(unknown.exitCode, 0) << unknown.err;
        EXPECT_EQ(Lines(unknown.out).size(), 25u);
        for (const std::string& line : Lines(unknown.out))
            EXPECT_FALSE(line.ends_with("known")) << line;
        EXPECT_FALSE(std::filesystem::exists(dir_.path().toStdString() + "/none"));
        return listing;
    }
    case Scene::CorruptArchive: {
        std::filesystem::create_directories(Folder("sync"));
        const std::string bytes = "SQLite format 3" + std::string(1, '\0') + std::string(300, 'x');
        EXPECT_TRUE(agtest::WriteFile(Archive(), bytes));
        SampleSiteProcess site({"--log"});
        const RunResult run = RunOn(site, Folder("a"));
        log = site.StopAndReadLog();
        EXPECT_TRUE(log.empty()) << "no request: " << log;
        EXPECT_NE(run.err.find(Archive()), std::string::npos) << run.err;
        EXPECT_TRUE(agtest::ReadFile(Archive()) == bytes) << "left as it was";
        EXPECT_FALSE(std::filesystem::exists(Folder("a")));
        return run;
    }
    case Scene::TwoAtOnce: {
        SampleSiteProcess site({"--photo-delay-ms", "10"});
        agtest::RunningChild one = StartOn(site, Folder("a"));
        agtest::RunningChild two = StartOn(site, Folder("b"));
        const RunResult first = Finish(one);
        EXPECT_EQ(first.exitCode, 0) << first.err;
        EXPECT_EQ(Query(Archive(), "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
        // Between them every photo is stored in one folder or the other.
        RunResult second = Finish(two);
        // Either run may meet photos that the other has just recorded: it then ends with the
        // tally of the known ones, and loses none.
        const std::regex noneLost("(Сохранено [0-9]+, пропущено \\(уже были в папке\\) 0, уже в "
                                  "архиве [0-9]+, не сохранено 0\n)?");
        for (const RunResult* run : {&first, static_cast<const RunResult*>(&second)})
            EXPECT_TRUE(std::regex_match(run->err, noneLost)) << run->err;
        second.err.clear();
        std::set<std::string> stored;
        for (const char* folder : {"a", "b"})
            for (const std::string& name : agtest::FileNames(Folder(folder)))
                stored.insert(name);
        EXPECT_EQ(stored.size(), 25u);
        return second;
    }
    case Scene::KilledInAPhoto: {
        // Photo 6 sends half its bytes and stalls: the run is killed there.
        {
            SampleSiteProcess stalling({"--stall-photo", "6"});
            agtest::RunningChild run = StartOn(stalling, Folder("a"));
            EXPECT_TRUE(WaitUntil([&] { return Records(Archive()) >= 5; }));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            run.Signal(SIGKILL);
            (void)Finish(run, std::chrono::seconds(10));
        }
        // Every record has its whole file; the photo under way has no record.
        const std::vector<std::string> files =
            Query(Archive(), "SELECT file || ' ' || bytes FROM photos ORDER BY file");
        EXPECT_EQ(files.size(), 5u);
        for (const std::string& file : files) {
            const std::string name = file.substr(0, file.rfind(' '));
            EXPECT_EQ(std::to_string(agtest::ReadFile(Folder("a") + "/" + name).size()),
                      file.substr(file.rfind(' ') + 1))
                << name;
        }
        // The rerun fetches the photos without a record, the one under way among them; the
        // staging file that the kill left behind stays beside them.
        std::vector<std::string> staged;
        for (const std::string& name : agtest::FileNames(Folder("a")))
            if (name.ends_with(".part"))
                staged.push_back(name);
        SampleSiteProcess site({"--log"});
        const RunResult again = RunOn(site, Folder("a"));
        log = site.StopAndReadLog();
        ExpectFolderHolds(Folder("a"), ExpectedFiles(25), staged);
        return again;
    }
    case Scene::BusyAtCtrlC:
    case Scene::BusyToTheLimit: {
        // An archive that knows no photo yet, held by another writer.
        std::filesystem::create_directories(Folder("sync"));
        ag::archive::OpenDownloadArchive(Archive(), {});
        archivetest::WriteLock lock(Archive());
        EXPECT_TRUE(lock.Held());
        SampleSiteProcess site;
        agtest::RunningChild run = StartOn(site, Folder("b"));
        // The first photo is in place and its record waits for the lock.
        EXPECT_TRUE(WaitUntil([&] { return !agtest::FileNames(Folder("b")).empty(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const auto start = Clock::now();
        if (scene == Scene::BusyAtCtrlC)
            run.Signal(SIGINT);
        const RunResult ended = Finish(run);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (scene == Scene::BusyAtCtrlC) {
            EXPECT_LT(seconds, 2.0) << "Ctrl-C ends the wait at once";
        } else {
            EXPECT_GT(seconds, 25.0);
            EXPECT_NE(ended.err.find(Archive()), std::string::npos) << ended.err;
        }
        return ended;
    }
    }
    return {};
}

TEST_P(ArchiveTable, StoresEachPhotoOnceAndRecordsOnlyWholeFiles) {
    std::string log;
    const RunResult run = Play(log);
    if (HasFatalFailure())
        return;
    const Outcome& expected = Expected();
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, expected.exitCode) << run.err;
    if (!expected.tally.empty()) {
        ASSERT_FALSE(Lines(run.err).empty()) << run.err;
        EXPECT_EQ(Lines(run.err).back(), expected.tally) << run.err;
    } else if (expected.exitCode == 0) {
        EXPECT_EQ(run.err, "");
    }
    if (expected.photoRequests >= 0) {
        EXPECT_EQ(PhotoRequests(log), expected.photoRequests) << log;
    }
    if (expected.records >= 0) {
        EXPECT_EQ(Records(Archive()), expected.records);
        EXPECT_EQ(Query(Archive(), "SELECT count(DISTINCT path) FROM photos"),
                  std::vector<std::string>{std::to_string(expected.records)});
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, ArchiveTable, testing::ValuesIn(ForEachProgram(kRows)),
                         agtest::CaseName<ArchiveTable::ParamType>);

} // namespace
