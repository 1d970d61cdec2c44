#pragma once

namespace ag::cli {

/// What the command line asks of the terminal its output goes to.

/// True when standard error is a terminal that can redraw a line in place: a terminal whose
/// TERM is not "dumb".
bool StatusIsLive();

/// The width in columns of the terminal on `fd`, as the terminal reports it; when it reports
/// none (a size of 0, as a new pseudo-terminal has, or no terminal at all), the whole number
/// that the COLUMNS variable holds; else 80.
int TerminalColumns(int fd);

/// The width as TerminalColumns chooses it from the terminal's own report (0 for none) and the
/// value of COLUMNS (null when unset): COLUMNS counts when it is a whole number from 1 to
/// 100,000 and nothing else.
int ColumnsFrom(int reported, const char* columnsVariable);

/// The columns that the terminal on `fd` takes at the cursor when it echoes a Ctrl-C typed
/// there ("^C"): 2 when it echoes control characters so, else 0.
int EchoedInterruptColumns(int fd);

/// True when standard output and standard error are one terminal (the same device and file:
/// `2>&1` onto a terminal, or both left on it), so that a line written to both shows twice.
bool OutputsShareATerminal();

} // namespace ag::cli
