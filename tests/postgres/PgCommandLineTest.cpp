// Both programs with --download-archive postgresql://... against a real server, end to end: a
// first run and a rerun, the two programs at once on an empty database, a server that goes
// away in the middle of a run, and archives that cannot be opened, refused before any request
// with where and why and never the password.
#include "tests/cli/EndToEnd.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <thread>

namespace {

using namespace clitest;
using agtest::PrintTo;

const int kPhotos = DefaultAlbum().PhotoCount();

std::vector<Program> BuiltPrograms() {
    std::vector<Program> programs;
    for (const Program& program : {kAlbumgrab, kLegacy}) {
        if (!program.exe.empty())
            programs.push_back(program);
    }
    return programs;
}

/// The photo files in `folder` (none when it does not exist).
int PhotoFiles(const std::string& folder) {
    return static_cast<int>(QDir(Q(folder)).entryList({"*.jpg"}, QDir::Files).size());
}

RunResult RunWithArchive(const Program& program, const SampleSiteProcess& site,
                         const std::string& folder, const std::string& archive,
                         const QStringList& options = {}) {
    return Run(program.exe,
               options + QStringList{"--download-archive", Q(archive),
                                     Q(AlbumAddress(program, site.Base())), Q(folder)},
               HeadlessEnvironment(site.Base()));
}

std::string Rows(const std::string& database, const std::string& layout) {
    return agtest::SharedPgServer().Execute(
        "SELECT count(*) FROM albumgrab_photos WHERE layout = '" + layout + "'", database);
}

TEST(PgCommandLine, AFirstRunRecordsEveryPhotoAndARerunIntoAnotherFolderFetchesNone) {
    const std::string database = agtest::SharedPgServer().CreateDatabase();
    const std::string archive = agtest::SharedPgServer().Address(database);
    const SampleSiteProcess site;
    for (const Program& program : BuiltPrograms()) {
        QTemporaryDir dir;
        const RunResult first =
            RunWithArchive(program, site, dir.path().toStdString() + "/a", archive, {"-j", "3"});
        EXPECT_EQ(first.exitCode, 0) << program.name << first.err;
        ExpectFolderHolds(dir.path().toStdString() + "/a", ExpectedFiles(kPhotos));
        EXPECT_EQ(Rows(database, program.name), std::to_string(kPhotos)) << program.name;

        const RunResult rerun =
            RunWithArchive(program, site, dir.path().toStdString() + "/b", archive);
        EXPECT_EQ(rerun.exitCode, 0) << program.name << rerun.err;
        EXPECT_EQ(PhotoFiles(dir.path().toStdString() + "/b"), 0) << program.name;
        EXPECT_EQ(Rows(database, program.name), std::to_string(kPhotos)) << program.name;
    }
}

TEST(PgCommandLine, TheTwoProgramsAtOnceOnAnEmptyDatabaseBothRecordEveryPhoto) {
    if (BuiltPrograms().size() < 2)
        GTEST_SKIP() << "needs both programs";
    const std::string database = agtest::SharedPgServer().CreateDatabase();
    const std::string archive = agtest::SharedPgServer().Address(database);
    const SampleSiteProcess site;
    QTemporaryDir dir;
    std::vector<std::unique_ptr<agtest::RunningChild>> runs;
    for (const Program& program : BuiltPrograms()) {
        runs.push_back(std::make_unique<agtest::RunningChild>(
            program.exe,
            OptionsFor({"--download-archive", Q(archive), Q(AlbumAddress(program, site.Base())),
                        Q(dir.path().toStdString() + "/" + program.name)},
                       HeadlessEnvironment(site.Base()))));
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const RunResult result = Finish(*runs[i]);
        const Program program = BuiltPrograms()[i];
        EXPECT_EQ(result.exitCode, 0) << program.name << result.err;
        EXPECT_EQ(PhotoFiles(dir.path().toStdString() + "/" + program.name), kPhotos);
        EXPECT_EQ(Rows(database, program.name), std::to_string(kPhotos)) << program.name;
    }
}

TEST(PgCommandLine,
     AServerLostInTheMiddleStopsTheListNamingTheUnrecordedPhotoAndARerunFetchesTheRest) {
    agtest::PgTestServer server; // its own: it is stopped here
    server.Execute("CREATE DATABASE lost");
    const std::string archive = server.Address("lost");
    const SampleSiteProcess site({"--photo-delay-ms", "150"});
    const Program program = BuiltPrograms().at(0);
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    const std::string next = AlbumAddress(program, site.Base(), sample::kAlbumNumber + 1);
    ASSERT_TRUE(agtest::WriteFile(base + "/list.txt", AlbumAddress(program, site.Base()) +
                                                          "\talbum\n" + next + "\tnext\n"));
    const std::string folder = base + "/photos/album";
    agtest::RunningChild run =
        Start(program.exe,
              {"--download-archive", Q(archive), "--error-file", Q(base + "/errors.txt"), "-i",
               Q(base + "/list.txt"), Q(base + "/photos")},
              HeadlessEnvironment(site.Base()));
    for (int i = 0; i < 200 && PhotoFiles(folder) < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_GE(PhotoFiles(folder), 3);
    server.Stop();
    const RunResult lost = Finish(run);
    EXPECT_EQ(lost.exitCode, 1) << lost.err;
    const std::string where =
        "host 127.0.0.1 port " + std::to_string(server.Port()) + " database lost: ";
    EXPECT_NE(lost.err.find(where), std::string::npos) << lost.err;
    EXPECT_EQ(lost.err.find(agtest::PgTestServer::kPassword), std::string::npos) << lost.err;
    // The photos whose records were not confirmed are named, and their files are in place.
    const auto named = lost.err.find("; the photo file");
    ASSERT_NE(named, std::string::npos) << lost.err;
    const auto listed = lost.err.find(' ', lost.err.find("file", named)) + 1;
    const auto namedEnd =
        lost.err.find(" in their folder but not recorded", listed) != std::string::npos
            ? lost.err.find(" are in their folder", listed)
            : lost.err.find(" is in its folder", listed);
    ASSERT_NE(namedEnd, std::string::npos) << lost.err;
    const QStringList unrecorded =
        QString::fromStdString(lost.err.substr(listed, namedEnd - listed)).split(", ");
    ASSERT_FALSE(unrecorded.isEmpty()) << lost.err;
    for (const QString& file : unrecorded)
        EXPECT_TRUE(QFile::exists(Q(folder) + "/" + file)) << file.toStdString();
    // The list stops: the next album is named as not run.
    EXPECT_NE(lost.err.find("\n" + next + "\tnext\n"), std::string::npos) << lost.err;
    EXPECT_FALSE(QDir(Q(base + "/photos/next")).exists());
    // The error file holds both albums to run again, and never the password.
    const std::string errors = agtest::ReadFile(base + "/errors.txt");
    EXPECT_NE(errors.find(AlbumAddress(program, site.Base()) + "\t"), std::string::npos) << errors;
    EXPECT_NE(errors.find(next + "\t"), std::string::npos) << errors;
    EXPECT_NE(errors.find(where), std::string::npos) << errors;
    EXPECT_EQ(errors.find(agtest::PgTestServer::kPassword), std::string::npos) << errors;
    EXPECT_LT(PhotoFiles(folder), kPhotos);

    server.Start();
    const RunResult rerun = RunWithArchive(program, site, folder, archive);
    EXPECT_EQ(rerun.exitCode, 0) << rerun.err;
    ExpectFolderHolds(folder, ExpectedFiles(kPhotos));
    EXPECT_EQ(server.Execute("SELECT count(*) FROM albumgrab_photos", "lost"),
              std::to_string(kPhotos));
}

/// An archive address that the programs must refuse, or take, before any request.
struct AddressCase {
    const char* name;
    /// The login and the port, from the test server's.
    std::string login;
    bool deadPort;
    int exitCode;
    /// What stands in the message, after "database <name>: ".
    const char* reason;
};

const AddressCase kAddressCases[] = {
    {"WrongPassword", "agtest:wr%2Fo%40ng", false, 1,
     "password authentication failed for user \"agtest\""},
    {"UnreachablePort", "agtest:wr%2Fo%40ng", true, 1, "Connection refused"},
    {"PasswordHoldingSlashAndAt", "slashed:sl%2Fas%40hed", false, 0, ""},
};

class PgArchiveAddress : public testing::TestWithParam<AddressCase> {};

TEST_P(PgArchiveAddress, IsRefusedBeforeAnyRequestOrTakenAndItsPasswordIsNeverShown) {
    const AddressCase& row = GetParam();
    const agtest::PgTestServer& server = agtest::SharedPgServer();
    const std::string database = server.CreateDatabase();
    server.Execute("DO $$BEGIN CREATE ROLE slashed LOGIN PASSWORD 'sl/as@hed'; EXCEPTION WHEN "
                   "duplicate_object OR unique_violation THEN NULL; END$$");
    server.Execute("GRANT CREATE ON SCHEMA public TO slashed", database);
    const int port = row.deadPort ? agtest::ClosedPort() : server.Port();
    const std::string archive =
        "postgresql://" + row.login + "@127.0.0.1:" + std::to_string(port) + "/" + database;
    for (const Program& program : BuiltPrograms()) {
        SampleSiteProcess site({"--log"});
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString() + "/photos";
        const RunResult result = RunWithArchive(program, site, folder, archive, {"-v"});
        const std::string log = site.StopAndReadLog();
        EXPECT_EQ(result.exitCode, row.exitCode) << program.name << result.err;
        for (const char* secret : {"wr/o@ng", "wr%2Fo%40ng", "sl/as@hed", "sl%2Fas%40hed"}) {
            EXPECT_EQ(result.err.find(secret), std::string::npos) << result.err;
            EXPECT_EQ(result.out.find(secret), std::string::npos) << result.out;
        }
        if (row.exitCode == 0) {
            EXPECT_EQ(PhotoFiles(folder), kPhotos) << program.name;
            continue;
        }
        EXPECT_EQ(log, "") << program.name;
        EXPECT_NE(result.err.find("host 127.0.0.1 port " + std::to_string(port) + " database " +
                                  database + ": "),
                  std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find(row.reason), std::string::npos) << result.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PgArchiveAddress, testing::ValuesIn(kAddressCases),
                         agtest::CaseName<AddressCase>);

} // namespace
