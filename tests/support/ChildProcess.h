#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace agtest {

/// How a child process is started. Its standard error goes to the test's own unless
/// `captureError` is set or `errorFile` names a file; its other descriptors are closed (the
/// test's are close-on-exec).
struct ChildOptions {
    std::vector<std::string> arguments; ///< after the program's own name
    /// Changes to this process's environment: a value sets the variable, std::nullopt unsets it.
    std::map<std::string, std::optional<std::string>> environment;
    std::string input; ///< given on its standard input, which is then closed
    /// Its standard input stays open once `input` is given, until RunningChild::CloseInput or
    /// its end: for a child that runs until its input ends.
    bool keepInputOpen = false;
    bool captureError = false;
    /// When set, its standard output or error goes to this file (a terminal's device, say),
    /// opened for writing (made when missing, emptied), in place of a pipe to the test; nothing
    /// of it is then read.
    std::string outputFile;
    std::string errorFile;
    /// Resource limits (setrlimit: RLIMIT_FSIZE, RLIMIT_NOFILE...) set in the child before its
    /// program starts, soft and hard alike.
    std::vector<std::pair<int, rlim_t>> limits;
    /// Its working folder; empty: this process's.
    std::string folder;
    /// It gets SIGTERM should this process die first, so that a server the test started never
    /// outlives it.
    bool endWithTest = false;
    /// Killed (SIGKILL) once this long has passed since its start; zero: no limit.
    std::chrono::milliseconds timeLimit{0};
    /// Killed (SIGKILL) as soon as its resident memory is seen above this many KiB (looked at
    /// every 20 ms or so), so that a child whose memory runs away ends the test instead of the
    /// machine; zero: no bound.
    long residentBoundKb = 0;
};

/// How a child process ended.
struct ChildRun {
    bool started = false; ///< false: it could not be started (nothing else is filled)
    int exitCode = -1;    ///< -1 when it did not exit normally
    int signal = 0;       ///< the signal that ended it, 0 when it exited
    std::string output;   ///< its standard output
    std::string error;    ///< its standard error, when captured
    /// Its peak resident set (ru_maxrss), in KiB. The kernel counts in it the parent's memory
    /// that the child shared until its exec, so it is no measure of the child alone.
    long peakResidentKb = 0;
    double cpuSeconds = 0;        ///< processor time it used, user and system together
    double wallSeconds = 0;       ///< time from its start to its end
    bool killedOverBound = false; ///< killed because its memory passed residentBoundKb
    bool killedOverTime = false;  ///< killed because it ran past timeLimit
};

/// A child process that runs on while the test watches it: started at construction as
/// `options` say, its output read as it comes (so that a child that prints much cannot block),
/// signalled as a user or the system would, and waited for with a time limit. A child still
/// running when the object goes is killed (SIGKILL) and reaped. One thread uses it.
class RunningChild {
public:
    /// Starts `program` (a path; no search of PATH). options.timeLimit and
    /// options.residentBoundKb hold from the start, as RunChild says.
    RunningChild(const std::string& program, const ChildOptions& options);
    ~RunningChild();
    RunningChild(const RunningChild&) = delete;
    RunningChild& operator=(const RunningChild&) = delete;

    /// False when it could not be started: nothing else then holds.
    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    /// True until its end has been seen.
    bool Running();

    /// Reads what it prints until `holds()` gives true (asked after each read, and every 20 ms
    /// or so); false when it ended, or `limit` passed, first.
    bool WaitUntil(const std::function<bool()>& holds, std::chrono::milliseconds limit);
    /// WaitUntil its captured standard error holds `text`.
    bool WaitForError(const std::string& text, std::chrono::milliseconds limit);

    /// Sends it `signal` (SIGINT for Ctrl-C).
    void Signal(int signal) const;
    /// Ends its standard input, once what `input` gave has been written.
    void CloseInput();

    /// What it printed so far.
    const std::string& Output() const { return run_.output; }
    const std::string& Error() const { return run_.error; }

    /// Ends its input once given, reads its output to the end and waits for its end; killed
    /// (SIGKILL, killedOverTime) once `limit` has passed from now (zero: options.timeLimit
    /// alone). Gives the whole run, what was read before included.
    ChildRun Wait(std::chrono::milliseconds limit);

private:
    /// Reads and writes what is ready within `timeoutMs`, and applies the time and memory
    /// bounds.
    void Pump(int timeoutMs);
    /// Collects its end when it has come, or waits for it when `block`.
    void Reap(bool block);

    ChildOptions options_;
    std::chrono::steady_clock::time_point start_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    pid_t pid_ = -1;
    bool reaped_ = false;
    int in_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::size_t written_ = 0;
    bool inputEnded_ = false;
    ChildRun run_;
};

/// Runs `program` (a path; no search of PATH) as `options` say and waits for its end, reading
/// its output as it comes so that a child that prints much cannot block.
ChildRun RunChild(const std::string& program, const ChildOptions& options);

/// The path of `name` as a shell finds it on PATH; empty when it is not there.
std::string FindOnPath(const std::string& name);

/// VmRSS of process `pid` in KiB; 0 when it cannot be read.
long ResidentKb(pid_t pid);

} // namespace agtest
