#pragma once

// What the end-to-end tests share: the real executables in command-line mode against the sample
// site, as a user runs them: headless (no display in their environment), their output, exit
// status and photo folder read back.
//
// A table whose cases both programs run gives each program's expected outcome as a column of
// its row (see ProgramRow): a case is written once, and a program without a column does not
// run it.

#include "tests/cli/ProgramRun.h"
#include "tests/cli/SampleSiteProcess.h"
#include "tests/support/CaseName.h"
#include "tools/sample-site/SampleAlbum.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace clitest {

/// A program of the build, as the end-to-end tests drive it.
struct Program {
    std::string name;   ///< its command: "albumgrab", "albumgrab-legacy"
    std::string exe;    ///< the command line; empty when the program is not built
    std::string window; ///< the window program of the same build
    bool currentLayout; ///< reads the site's current page layout (albumgrab), else the older one
};

using agtest::PrintTo;

inline const Program kAlbumgrab{"albumgrab", ALBUMGRAB_EXE, ALBUMGRAB_WINDOW_EXE, true};
inline const Program kLegacy{"albumgrab-legacy", LEGACY_EXE, LEGACY_WINDOW_EXE, false};

/// The program's name as a test name may hold it: "albumgrab", "albumgrab_legacy".
std::string NameOf(const Program& program);

QString Q(const std::string& text);

/// The address of an album of the sample site at `base`, in the program's layout.
std::string AlbumAddress(const Program& program, const std::string& base,
                         int album = sample::kAlbumNumber);

/// The album that the site serves with its default settings, built again here.
const sample::SampleAlbum& DefaultAlbum();

/// The file name photo `number` (from 1) of the default album gets, in both programs: names are
/// made unique with letter case ignored, across pages, so no photo replaces another.
std::string PhotoFileName(int number);

/// The address photo `number` (from 1) of the default album is fetched from.
std::string PhotoAddressOf(const Program& program, const std::string& base, int number);

/// File name -> index of the photo whose bytes it must hold, after the first `photos` photos.
std::map<std::string, int> ExpectedFiles(int photos);

/// `text` with each key of `values` replaced by its value, wherever it stands.
std::string Replaced(std::string text, const std::map<std::string, std::string>& values);

/// `folder` holds the album of `settings` whole, byte for byte, and no other file.
void ExpectAlbumIn(const std::string& folder, const sample::AlbumSettings& settings);

/// `folder` holds exactly the expected files, each byte for byte the photo it names, and the
/// files named in `others`, whatever they hold.
void ExpectFolderHolds(const std::string& folder, const std::map<std::string, int>& expected,
                       const std::vector<std::string>& others = {});

std::vector<std::string> Lines(const std::string& text);

bool Contains(const std::vector<std::string>& lines, const std::string& line);

/// The notice of the first Ctrl-C, and with -j N.
inline const std::string kStoppingNotice =
    "Остановка после текущего изображения; нажмите Ctrl-C ещё раз, чтобы остановить сразу";
inline const std::string kStoppingNoticeOfParallel =
    "Остановка после изображений, которые уже скачиваются; нажмите Ctrl-C ещё раз, чтобы "
    "остановить сразу";

/// True when the C library has the locale `name` ("ru_RU.KOI8-R"): scripts/setup generates the
/// ones the tests use.
bool LocaleInstalled(const char* name);

/// `bytes` read as text of `codeset` (as iconv names it), in UTF-8; none when they hold a byte
/// that is no text of it.
std::optional<std::string> DecodedFrom(const std::string& bytes, const char* codeset);

/// `utf8` written in `codeset` (as iconv names it), "?" for what it lacks.
std::string EncodedIn(const std::string& utf8, const char* codeset);

/// The lines that name a photo as not stored.
std::vector<std::string> FailureLines(const std::string& err);

/// `line` names photo `number` (from 1) of the default album as not stored, for a reason that
/// holds `reason`.
void ExpectFailureLine(const std::string& line, int number, const std::string& reason);

/// A private folder for the programs' page files (TMPDIR), so that one left behind is seen.
class PageFolder {
public:
    PageFolder();
    QProcessEnvironment With(QProcessEnvironment environment) const;
    std::vector<std::string> Left() const;
    /// Waits (generously) until the folder holds at least `files` page files; false when the
    /// child ended first.
    bool WaitFor(std::size_t files, agtest::RunningChild& child) const;

private:
    QTemporaryDir dir_;
};

/// A program started on the album of `site`, into a folder of its own, with its page files in
/// a PageFolder; `options` come before the album address.
class RunningJob {
public:
    RunningJob(const Program& program, const SampleSiteProcess& site, const QStringList& options);
    agtest::RunningChild& Child() { return child_; }
    const std::string& Folder() const { return folder_; }
    const PageFolder& Pages() const { return pages_; }
    /// Sends SIGINT, as Ctrl-C on a terminal does.
    void PressCtrlC();

private:
    QTemporaryDir dir_;
    std::string folder_;
    PageFolder pages_;
    agtest::RunningChild child_;
};

/// A column of a row whose outcome is the same for every program that runs it.
struct Runs {};
inline constexpr Runs kRuns{};

/// One case of a table: a row run by one program, whose column holds what that program must
/// give. A row is an aggregate with `name` and the columns `albumgrab` and `legacy`, each a
/// std::optional.
template <typename Row> struct ProgramRow {
    Program program;
    Row row;

    /// The program's column.
    const auto& Expected() const { return program.currentLayout ? *row.albumgrab : *row.legacy; }
};

template <typename Row> void PrintTo(const ProgramRow<Row>& c, std::ostream* os) {
    *os << c.row.name << " (" << c.program.name << ")";
}

/// A case for each row and each program that has a column in it.
template <typename Row> std::vector<ProgramRow<Row>> ForEachProgram(const std::vector<Row>& rows) {
    std::vector<ProgramRow<Row>> cases;
    for (const Row& row : rows) {
        if (row.albumgrab)
            cases.push_back({kAlbumgrab, row});
        if (row.legacy)
            cases.push_back({kLegacy, row});
    }
    return cases;
}

/// "<program>_<row>": the name of its case (agtest::CaseName).
template <typename Row> std::string NameOf(const ProgramRow<Row>& c) {
    return NameOf(c.program) + "_" + c.row.name;
}

/// The fixture of a table with program columns: skips a program that is not built and gives
/// each case a temporary folder.
template <typename Row> class ProgramTable : public testing::TestWithParam<ProgramRow<Row>> {
protected:
    void SetUp() override {
        if (TheProgram().exe.empty())
            GTEST_SKIP() << TheProgram().name << " is not built";
        ASSERT_TRUE(dir_.isValid());
    }
    const Program& TheProgram() const { return this->GetParam().program; }
    const Row& Case() const { return this->GetParam().row; }
    const auto& Expected() const { return this->GetParam().Expected(); }
    /// A photo folder in the temporary folder, which does not exist.
    std::string PhotoFolder() const { return dir_.path().toStdString() + "/photos"; }

    QTemporaryDir dir_;
};

} // namespace clitest
