// The standard error of the programs on a terminal: one status line, with a progress bar and
// the bytes so far, drawn again in place within the terminal's width and erased before the
// final status; a wait before a retry gets a line of its own above it; the first Ctrl-C's
// notice breaks between words; a terminal behind both outputs shows the final status once.

#include "tests/cli/EndToEnd.h"
#include "tests/support/CaseName.h"

#include "tools/sample-site/SiteAddresses.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <regex>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace clitest {
namespace {

/// What a program drew on a terminal that its standard error went to, and how it ended.
struct TerminalRun {
    RunResult result;
    std::string drawn;
};

/// The terminal a program runs on.
struct TerminalSetup {
    /// Its width; 0: it reports no size, as a new pseudo-terminal does.
    int columns = 0;
    std::string term = "xterm";
    /// True: standard output goes to it too.
    bool outputToo = false;
    /// When set, a Ctrl-C (SIGINT) is sent once the terminal shows this text.
    std::string pressAt = {};
    /// COLUMNS in the environment; unset when null.
    const char* columnsVariable = nullptr;
};

/// What the reader has drawn so far, shared with the test's thread.
class DrawnText {
public:
    void Append(const char* data, std::size_t size) {
        const std::lock_guard lock(mutex_);
        text_.append(data, size);
        changed_.notify_all();
    }
    /// Waits (20 s at most) until the text holds `part`.
    bool WaitFor(const std::string& part) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20),
                                 [&] { return text_.find(part) != std::string::npos; });
    }
    std::string Text() {
        const std::lock_guard lock(mutex_);
        return text_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string text_;
};

/// Runs `exe` with `arguments`, its standard error on a pseudo-terminal set up as `setup`
/// says, whose other side is read back while it runs.
TerminalRun RunOnTerminal(const std::string& exe, const QStringList& arguments,
                          QProcessEnvironment environment, const TerminalSetup& setup = {}) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(grantpt(master), 0);
    EXPECT_EQ(unlockpt(master), 0);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(setup.columns);
    size.ws_row = setup.columns > 0 ? 24 : 0;
    EXPECT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
    const QString terminal = QString::fromLocal8Bit(ptsname(master));
    DrawnText drawn;
    std::thread reader([master, &drawn] {
        char buffer[4096];
        ssize_t n;
        while ((n = read(master, buffer, sizeof buffer)) > 0)
            drawn.Append(buffer, static_cast<std::size_t>(n));
    });
    environment.insert("TERM", QString::fromStdString(setup.term));
    environment.remove("COLUMNS");
    if (setup.columnsVariable != nullptr)
        environment.insert("COLUMNS", setup.columnsVariable);
    agtest::ChildOptions options = OptionsFor(arguments, environment);
    options.errorFile = terminal.toStdString();
    if (setup.outputToo)
        options.outputFile = terminal.toStdString();
    agtest::RunningChild child(exe, options);
    if (!setup.pressAt.empty()) {
        EXPECT_TRUE(drawn.WaitFor(setup.pressAt)) << drawn.Text();
        child.Signal(SIGINT);
    }
    TerminalRun run;
    run.result = Finish(child);
    // Once the program has closed its side, reading ours fails and the reader ends.
    reader.join();
    close(master);
    run.drawn = drawn.Text();
    return run;
}

/// Runs `program` on the sample site's album into a fresh folder, `options` before the album's
/// address, on a terminal set up as `setup` says; the site starts with `siteOptions`.
TerminalRun RunAlbumOnTerminal(const Program& program, const QStringList& options,
                               const TerminalSetup& setup, const QStringList& siteOptions = {}) {
    QTemporaryDir dir;
    SampleSiteProcess site(siteOptions);
    return RunOnTerminal(program.exe,
                         options + QStringList{Q(AlbumAddress(program, site.Base())), dir.path()},
                         HeadlessEnvironment(site.Base()), setup);
}

/// Calls `check(program)` for each program of the build.
template <typename Check> void ForEachBuiltProgram(Check check) {
    for (const Program& program : {kAlbumgrab, kLegacy}) {
        if (program.exe.empty())
            continue;
        SCOPED_TRACE(program.name);
        check(program);
    }
}

TEST(Terminal, StatusIsOneLineUpdatedInPlace) {
    if (kAlbumgrab.exe.empty())
        GTEST_SKIP() << "albumgrab is not built";
    QTemporaryDir dir;
    SampleSiteProcess site;
    const TerminalRun run =
        RunOnTerminal(kAlbumgrab.exe, {Q(sample::AlbumAddress(site.Base())), dir.path()},
                      HeadlessEnvironment(site.Base()));
    const std::string& drawn = run.drawn;

    EXPECT_EQ(run.result.exitCode, 0);
    EXPECT_EQ(run.result.out, "Готово. Скачано 25 изображений\n");
    EXPECT_EQ(drawn.find('\n'), std::string::npos) << "no status got a line of its own";
    // The last step is drawn with the bytes so far (some 750 KB), and the rate when it has
    // been measured.
    EXPECT_TRUE(
        std::regex_search(drawn, std::regex("\r\\[####################\\] 25/25 [0-9]{3} КБ "
                                            "([0-9,]+ (Б|КБ|МБ)/с )?Скачивание: изображение "
                                            "25 из 25")))
        << drawn;
    EXPECT_TRUE(drawn.ends_with("\r\033[K")) << "the line is erased before the final status";
}

TEST(Terminal, WaitBeforeARetryGetsALineAboveTheStatus) {
    ForEachBuiltProgram([](const Program& program) {
        const TerminalRun run =
            RunAlbumOnTerminal(program, {"--retries", "3"}, {}, {"--flaky-photo", "3"});
        EXPECT_EQ(run.result.exitCode, 0) << run.drawn;
        // The status line is erased, the wait's line printed, and the status drawn again.
        EXPECT_NE(run.drawn.find("\r\033[Kповтор через 1 с (попытка 2 из 4): 503 Service "
                                 "Unavailable\r\n\r["),
                  std::string::npos)
            << run.drawn;
        EXPECT_EQ(run.drawn.find("GET "), std::string::npos) << "no request lines without -v";
    });
}

/// The columns of the widest status line drawn: the text after each "\r", its erasures left out,
/// a character a column.
std::size_t WidestLine(const std::string& drawn) {
    std::size_t widest = 0;
    for (std::size_t start = drawn.find('\r'); start != std::string::npos;) {
        const std::size_t end = drawn.find('\r', start + 1);
        std::string line =
            drawn.substr(start + 1, end == std::string::npos ? end : end - start - 1);
        for (std::size_t erase; (erase = line.find("\033[K")) != std::string::npos;)
            line.erase(erase, 3);
        std::size_t characters = 0;
        for (const char c : line)
            characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        widest = std::max(widest, characters);
        start = end;
    }
    return widest;
}

struct WidthCase {
    const char* name;
    /// The terminal's own width; 0 for none reported.
    int terminalColumns;
    /// COLUMNS in the environment; unset when null.
    const char* columnsVariable;
    /// The width that the status line must keep under (one column short of it) and fill.
    std::size_t width;
};

using agtest::PrintTo;

class TerminalWidth : public testing::TestWithParam<WidthCase> {};

TEST_P(TerminalWidth, StatusLineKeepsOffTheLastColumn) {
    const WidthCase& c = GetParam();
    ForEachBuiltProgram([&c](const Program& program) {
        const TerminalRun run = RunAlbumOnTerminal(
            program, {}, {.columns = c.terminalColumns, .columnsVariable = c.columnsVariable});
        EXPECT_EQ(run.result.exitCode, 0) << run.drawn;
        EXPECT_EQ(WidestLine(run.drawn), c.width - 1) << run.drawn;
    });
}

// The sample album's photo status with its bar and bytes is some 70 columns: every width below
// that is filled.
INSTANTIATE_TEST_SUITE_P(Cases, TerminalWidth,
                         testing::Values(WidthCase{"ColumnsWhenTheTerminalHasNoSize", 0, "40", 40},
                                         WidthCase{"TheTerminalsSizeOverColumns", 50, "30", 50},
                                         WidthCase{"TheTerminalsSize", 30, nullptr, 30}),
                         agtest::CaseName<WidthCase>);

struct FinalStatusCase {
    const char* name;
    std::string term;
    bool outputToo;
    QStringList options;
    /// How often the terminal shows the final status, and what standard output got (when it
    /// is not the terminal).
    std::size_t shown;
    std::string out;
};

class TerminalFinalStatus : public testing::TestWithParam<FinalStatusCase> {};

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Without a live line every status gets a line on standard error; the final one goes to
// standard output too, and a terminal behind both shows it once.
TEST_P(TerminalFinalStatus, ShowsOnceOnATerminalBehindBothOutputs) {
    const FinalStatusCase& c = GetParam();
    ForEachBuiltProgram([&c](const Program& program) {
        const TerminalRun run = RunAlbumOnTerminal(
            program, c.options, {.columns = 80, .term = c.term, .outputToo = c.outputToo});
        EXPECT_EQ(run.result.exitCode, 0) << run.drawn;
        EXPECT_EQ(run.result.out, c.out);
        const std::string final = c.options.contains("-g") ? "Готово. Найдено 25 изображений"
                                                           : "Готово. Скачано 25 изображений";
        EXPECT_EQ(Occurrences(run.drawn, final), c.shown) << run.drawn;
    });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalFinalStatus,
    testing::Values(
        FinalStatusCase{"DumbTerminalBehindBoth", "dumb", true, {}, 1, ""},
        FinalStatusCase{
            "DumbTerminalAndAPipe", "dumb", false, {}, 1, "Готово. Скачано 25 изображений\n"},
        // A listing prints no final status on standard output: standard error keeps it.
        FinalStatusCase{"ListingOnADumbTerminal", "dumb", true, {"-g"}, 1, ""}),
    agtest::CaseName<FinalStatusCase>);

struct NoticeCase {
    const char* name;
    QStringList options;
    int columns;
    /// The notice's lines as the terminal shows them.
    std::vector<std::string> lines;
    /// True when the status line is erased before the notice (a live display).
    bool erased;
};

class TerminalNotice : public testing::TestWithParam<NoticeCase> {};

// The notice of the first Ctrl-C says what finishes, and breaks between words at the
// terminal's edge; without a live line to erase it leaves room for the terminal's own "^C".
TEST_P(TerminalNotice, SaysWhatFinishesAndBreaksBetweenWords) {
    const NoticeCase& c = GetParam();
    ForEachBuiltProgram([&c](const Program& program) {
        // The press comes in the photos' phase, of 25 steps; with -q the request lines of -v are
        // what shows, the first of them the album page's.
        const TerminalRun run = RunAlbumOnTerminal(
            program, c.options, {.columns = c.columns, .pressAt = c.erased ? "/25 " : " — 200 OK"},
            {"--photo-delay-ms", "300"});
        EXPECT_EQ(run.result.exitCode, 130) << run.drawn;
        std::string notice = c.erased ? "\r\033[K" : "\r\n";
        for (const std::string& line : c.lines)
            notice += line + "\r\n";
        EXPECT_NE(run.drawn.find(notice), std::string::npos) << run.drawn;
    });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalNotice,
    testing::Values(
        NoticeCase{"OnePhotoAtATime",
                   {},
                   200,
                   {"Остановка после текущего изображения; нажмите Ctrl-C ещё раз, чтобы "
                    "остановить сразу"},
                   true},
        NoticeCase{"PhotosAtOnce",
                   {"-j", "4"},
                   200,
                   {"Остановка после изображений, которые уже скачиваются; нажмите Ctrl-C ещё "
                    "раз, чтобы остановить сразу"},
                   true},
        NoticeCase{"NarrowTerminal",
                   {"-j", "4"},
                   38,
                   {"Остановка после изображений, которые", "уже скачиваются; нажмите Ctrl-C ещё",
                    "раз, чтобы остановить сразу"},
                   true},
        NoticeCase{"NarrowTerminalAfterAnEcho",
                   {"-q", "-v", "-j", "4"},
                   38,
                   {"Остановка после изображений,", "которые уже скачиваются; нажмите",
                    "Ctrl-C ещё раз, чтобы остановить", "сразу"},
                   false}),
    agtest::CaseName<NoticeCase>);

} // namespace
} // namespace clitest
