// Both programs started without arguments become their window program, found by its place
// relative to the command line's own file: in a copy of the two executables at another place,
// as a package installs them under another prefix. When the window program cannot be started
// the command line says so in one line and ends with status 1; when it is missing, that line
// names the package that installs it, as the help always does.

#include "tests/cli/EndToEnd.h"
#include "tests/cli/ProgramRun.h"
#include "tests/support/CaseName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using clitest::kAlbumgrab;
using clitest::kLegacy;
using clitest::Program;

/// What stands at the window program's place in the copied tree.
enum class Window {
    Missing,       ///< nothing
    NotExecutable, ///< a file without execute permission
    NotAProgram,   ///< an executable file that is no program (no ELF, no "#!")
};

struct BrokenCase {
    const char* name;
    Program program;
    Window window;
    std::string said; ///< what the line says of the window program, before its path
    std::string reason;
    std::string hint; ///< what the line says after the reason, before the pointer to --help
};

using agtest::PrintTo;

/// A copy of the command line at <dir>/bin/<name>; the window program's place is the one the
/// build gave it, relative to the command line.
class CopiedTree {
public:
    explicit CopiedTree(const Program& program) {
        const QString exe = QString::fromStdString(program.exe);
        relative_ =
            QFileInfo(exe).absoluteDir().relativeFilePath(QString::fromStdString(program.window));
        QDir().mkpath(dir_.filePath("bin"));
        exe_ = dir_.filePath("bin/" + QString::fromStdString(program.name));
        copied_ = QFile::copy(exe, exe_);
        window_ = QDir::cleanPath(dir_.filePath("bin/" + relative_));
    }
    bool Ready() const { return dir_.isValid() && copied_; }
    std::string Exe() const { return exe_.toStdString(); }
    /// Where the copied command line looks for its window program.
    QString WindowPath() const { return window_; }
    /// The relative path that the build gave: a file name under a folder of the program's own.
    QString Relative() const { return relative_; }

private:
    QTemporaryDir dir_;
    QString relative_;
    QString exe_;
    QString window_;
    bool copied_ = false;
};

QProcessEnvironment OffscreenEnvironment() {
    QProcessEnvironment environment = clitest::HeadlessEnvironment("");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
}

class BrokenWindow : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenWindow, SaysSoInOneLineAndEndsWithStatus1) {
    const BrokenCase& c = GetParam();
    if (c.program.exe.empty())
        GTEST_SKIP() << c.program.name << " is not built";
    CopiedTree tree(c.program);
    ASSERT_TRUE(tree.Ready());
    const QString window = tree.WindowPath();
    if (c.window != Window::Missing) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(window).absolutePath()));
        QFile file(window);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a program\n");
        file.close();
        const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        ASSERT_TRUE(file.setPermissions(
            c.window == Window::NotAProgram ? permissions | QFileDevice::ExeOwner : permissions));
    }

    const auto result = clitest::Run(tree.Exe(), {}, OffscreenEnvironment());
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.program.name + ": " + c.said + " (" + window.toStdString() +
                              "): " + c.reason + c.hint +
                              "; the command line needs none: " + c.program.name + " --help\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenWindow,
    testing::Values(BrokenCase{"Missing", kAlbumgrab, Window::Missing,
                               "the window is not installed", "No such file or directory",
                               "; the package albumgrab installs it"},
                    BrokenCase{"NotExecutable", kAlbumgrab, Window::NotExecutable,
                               "the window cannot be started", "Permission denied", ""},
                    BrokenCase{"NotAProgram", kAlbumgrab, Window::NotAProgram,
                               "the window cannot be started", "Exec format error", ""},
                    BrokenCase{"LegacyMissing", kLegacy, Window::Missing,
                               "the window is not installed", "No such file or directory",
                               "; the package albumgrab-legacy installs it"},
                    BrokenCase{"LegacyNotExecutable", kLegacy, Window::NotExecutable,
                               "the window cannot be started", "Permission denied", ""}),
    agtest::CaseName<BrokenCase>);

/// An X display number at which no server runs: neither its socket nor its lock file is there.
std::string FreeXDisplay() {
    for (int n = 99;; ++n) {
        const std::string number = std::to_string(n);
        if (!QFileInfo::exists(QString::fromStdString("/tmp/.X11-unix/X" + number)) &&
            !QFileInfo::exists(QString::fromStdString("/tmp/.X" + number + "-lock")))
            return ":" + number;
    }
}

struct DisplayCase {
    const char* name;
    Program program;
    /// Variables set on top of an environment without any display; "{free}" stands for a free
    /// X display.
    std::vector<std::pair<QString, std::string>> variables;
};

class UnopenableDisplay : public testing::TestWithParam<DisplayCase> {};

// A display is named but cannot be opened: the window program says so in one line, as when no
// display is named at all, instead of the toolkit's abort.
TEST_P(UnopenableDisplay, SaysSoInOneLineAndEndsWithStatus1) {
    const DisplayCase& c = GetParam();
    if (c.program.exe.empty())
        GTEST_SKIP() << c.program.name << " is not built";
    QProcessEnvironment environment = clitest::HeadlessEnvironment("");
    const std::string free = FreeXDisplay();
    std::string named;
    for (const auto& [variable, value] : c.variables) {
        const std::string set = value == "{free}" ? free : value;
        environment.insert(variable, QString::fromStdString(set));
        named += (named.empty() ? "" : ", ") + variable.toStdString() + "=" + set;
    }
    for (const std::string& exe : {c.program.exe, c.program.window}) {
        const auto result = clitest::Run(exe, {}, environment);
        ASSERT_TRUE(result.finished) << exe;
        EXPECT_EQ(result.exitCode, 1) << exe << "\n" << result.err;
        EXPECT_EQ(result.out, "") << exe;
        EXPECT_EQ(result.err, c.program.name + ": the display cannot be opened (" + named +
                                  "), so the window cannot open; the command line needs none: " +
                                  c.program.name + " --help\n")
            << exe;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnopenableDisplay,
    testing::Values(DisplayCase{"NoServerAtTheDisplay", kAlbumgrab, {{"DISPLAY", "{free}"}}},
                    DisplayCase{"UnknownPlatform", kAlbumgrab, {{"QT_QPA_PLATFORM", "bogus"}}},
                    DisplayCase{"UnknownPlatformBesideADisplay",
                                kAlbumgrab,
                                {{"QT_QPA_PLATFORM", "bogus"}, {"DISPLAY", "{free}"}}},
                    DisplayCase{"NoWaylandServer",
                                kAlbumgrab,
                                {{"QT_QPA_PLATFORM", "wayland"},
                                 {"WAYLAND_DISPLAY", "agtest-no-such-socket"}}},
                    DisplayCase{"LegacyNoServerAtTheDisplay", kLegacy, {{"DISPLAY", "{free}"}}},
                    DisplayCase{"LegacyUnknownPlatform", kLegacy, {{"QT_QPA_PLATFORM", "bogus"}}}),
    agtest::CaseName<DisplayCase>);

class WindowHandOver : public testing::TestWithParam<Program> {};

/// The help names, in one line of its own, the package that installs the window program, so
/// that a user of the command line alone knows what to install for the window.
TEST_P(WindowHandOver, HelpNamesThePackageOfTheWindow) {
    const Program& program = GetParam();
    if (program.exe.empty())
        GTEST_SKIP() << program.name << " is not built";
    const auto result = clitest::Run(program.exe, {"--help"}, clitest::HeadlessEnvironment(""));
    ASSERT_TRUE(result.finished);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string line =
        "\nThe window (no arguments) comes with the package " + program.name + ".\n";
    EXPECT_NE(result.out.find(line), std::string::npos) << result.out;
}

/// The window program in place: the process becomes it under the same process id, the window
/// program's file has the program's own name (the default title and the window class come
/// from it), and it ends on SIGTERM with the status the window program gives.
TEST_P(WindowHandOver, ProcessBecomesTheWindowProgramFoundBesideIt) {
    const Program& program = GetParam();
    if (program.exe.empty())
        GTEST_SKIP() << program.name << " is not built";
    CopiedTree tree(program);
    ASSERT_TRUE(tree.Ready());
    EXPECT_EQ(QFileInfo(tree.Relative()).fileName().toStdString(), program.name);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(tree.WindowPath()).absolutePath()));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(program.window), tree.WindowPath()));

    agtest::RunningChild child = clitest::Start(tree.Exe(), {}, OffscreenEnvironment());
    ASSERT_TRUE(child.Running());
    const std::string self = "/proc/" + std::to_string(child.Pid()) + "/exe";
    const std::string expected = tree.WindowPath().toStdString();
    const bool became = child.WaitUntil(
        [&] {
            std::error_code error;
            return std::filesystem::read_symlink(self, error).string() == expected;
        },
        std::chrono::seconds(10));
    ASSERT_TRUE(became) << "the process never became " << expected;
    // The window program's own SIGTERM handling is set up once its window is open; a signal
    // that came earlier would end it with the default action (no status 143).
    const bool handled = child.WaitUntil(
        [&] {
            QFile status(
                QString::fromStdString("/proc/" + std::to_string(child.Pid()) + "/status"));
            if (status.open(QIODevice::ReadOnly))
                for (const QByteArray& line : status.readAll().split('\n'))
                    if (line.startsWith("SigCgt:"))
                        return ((line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) &
                                1) != 0;
            return false;
        },
        std::chrono::seconds(10));
    ASSERT_TRUE(handled) << "the window program never set up its SIGTERM handling";
    child.Signal(SIGTERM);
    const auto result = clitest::Finish(child);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 143) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Programs, WindowHandOver, testing::Values(kAlbumgrab, kLegacy),
                         agtest::CaseName<WindowHandOver::ParamType>);

} // namespace
