#pragma once

#include "tests/support/ChildProcess.h"

#include <QProcessEnvironment>
#include <QStringList>

#include <chrono>
#include <string>

namespace clitest {

/// The generous limit of a program's run, and of a wait for what it prints.
inline constexpr std::chrono::milliseconds kLimit{180000};

/// How a program run ended and what it printed.
struct RunResult {
    bool finished = false; ///< false: it had to be killed after the time limit
    int exitCode = -1;
    std::string out;
    std::string err;
};

/// The environment a program runs in: the test's own, with no display of any kind (the
/// command line must need none), no proxy variable (requests go straight to the loopback
/// servers), the C locale (its messages in English, whatever the tester's language) and
/// ALBUMGRAB_SITE_BASE set to `siteBase`, or left unset when that is empty.
QProcessEnvironment HeadlessEnvironment(const std::string& siteBase);

/// The launcher's options for `arguments` in `environment` (what it lacks is unset), both
/// outputs captured.
agtest::ChildOptions OptionsFor(const QStringList& arguments,
                                const QProcessEnvironment& environment);

/// Starts `program` with `arguments` in `environment`, without waiting; `input` is given on its
/// standard input, which is then closed.
agtest::RunningChild Start(const std::string& program, const QStringList& arguments,
                           const QProcessEnvironment& environment, std::string input = {});

/// Runs `program` to its end (killed after a generous limit).
RunResult Run(const std::string& program, const QStringList& arguments,
              const QProcessEnvironment& environment);

/// Waits until the child's standard error holds `text`; false when it ended or the (generous)
/// limit passed first.
bool WaitForError(agtest::RunningChild& child, const std::string& text);

/// Waits for a started child's end, killed once `limit` has passed (not `finished` then), and
/// collects what it printed.
RunResult Finish(agtest::RunningChild& child, std::chrono::milliseconds limit = kLimit);

} // namespace clitest
