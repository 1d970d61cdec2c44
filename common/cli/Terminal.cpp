/*
 * Asks the system about the terminal behind a descriptor: whether it redraws, how wide it is, how
 * it echoes. Each answer is read afresh on every call, with a fallback where the query fails.
 */
#include "common/cli/Terminal.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace ag::cli {

namespace {

constexpr int kDefaultColumns = 80;
/// Past this a COLUMNS value is taken for a mistake.
constexpr int kMaxColumns = 100'000;

} // namespace

bool StatusIsLive() {
    const char* term = std::getenv("TERM");
    // An unset TERM still counts as live; only the exact value "dumb" rules a terminal out.
    return isatty(STDERR_FILENO) && !(term && std::strcmp(term, "dumb") == 0);
}

int ColumnsFrom(int reported, const char* columnsVariable) {
    if (reported > 0)
        return reported;
    if (columnsVariable == nullptr)
        return kDefaultColumns;
    const std::string_view text(columnsVariable);
    int columns = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), columns);
    // Text left over, as in "120x", or an empty value gives the default of 80.
    if (error != std::errc() || end != text.data() + text.size() || columns < 1 ||
        columns > kMaxColumns)
        return kDefaultColumns;
    return columns;
}

int TerminalColumns(int fd) {
    winsize size{};
    // A failed query and a reported width of 0 both become 0, which sends ColumnsFrom to COLUMNS.
    const int reported = ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
    return ColumnsFrom(reported, std::getenv("COLUMNS"));
}

int EchoedInterruptColumns(int fd) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0)
        return 0;
    return (settings.c_lflag & ECHO) != 0 && (settings.c_lflag & ECHOCTL) != 0 ? 2 : 0;
}

bool OutputsShareATerminal() {
    struct stat out {};
    struct stat err {};
    // The isatty tests matter as well as the inode: both streams sent to one log file share an
    // inode too.
    return isatty(STDOUT_FILENO) && isatty(STDERR_FILENO) && fstat(STDOUT_FILENO, &out) == 0 &&
           fstat(STDERR_FILENO, &err) == 0 && out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}

} // namespace ag::cli
