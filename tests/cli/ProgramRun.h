#pragma once

#include <QProcess>
#include <QStringList>

#include <optional>
#include <string>

namespace clitest {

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

/// Starts `program` with `arguments` in `environment`, without waiting.
void Start(QProcess& process, const std::string& program, const QStringList& arguments,
           const QProcessEnvironment& environment);

/// Runs `program` to its end (killed after a generous limit).
RunResult Run(const std::string& program, const QStringList& arguments,
              const QProcessEnvironment& environment);

/// Waits until the process's standard error holds `text`; gives all it read so far, or
/// nothing when the process ended or the (generous) limit passed first.
std::optional<std::string> WaitForError(QProcess& process, const std::string& text,
                                        std::string& seen);

/// Waits for a started process to end and collects what it printed.
RunResult Finish(QProcess& process, std::string errSoFar = {});

} // namespace clitest
