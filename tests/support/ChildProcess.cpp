/*
 * Starts a program with fork and execve, feeds its standard input, gathers its output through
 * pipes and records how it ended. The constructor learns through an extra close-on-exec pipe
 * whether the program really started; until then pid_ stays -1, and the other methods take that as
 * not started. After that, Pump moves bytes and applies the time and memory bounds, while Reap
 * collects the exit status and usage into run_. WaitUntil and Wait are loops around these two, so
 * bounds are applied while one of them is running.
 */
#include "tests/support/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace agtest {

namespace {

/// This process's environment with `changes` applied, as "NAME=value" strings.
std::vector<std::string>
ChangedEnvironment(const std::map<std::string, std::optional<std::string>>& changes) {
    // Inherited entries named in `changes` are dropped first and set values appended after, so no
    // name appears twice. With LANG mapped to "C" and HOME to std::nullopt, both old entries go
    // and "LANG=C" alone is added. Whole names are compared, so changing PATH leaves PATH_X alone.
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (!changes.contains(text.substr(0, text.find('='))))
            entries.push_back(text);
    }
    for (const auto& [name, value] : changes)
        if (value)
            entries.push_back(name + "=" + *value);
    return entries;
}

// The pointers borrow the strings' own buffers: `strings` must outlive them and stay unchanged
// until execve. The closing null is the end mark that execve needs.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Setting each descriptor to -1 makes a second call harmless, and lets Pump and Wait read -1 as
// "this stream is over".
void CloseAll(std::initializer_list<int*> fds) {
    for (int* fd : fds)
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
}

} // namespace

std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    // The bound includes folders.size() so that an empty last entry counts, an empty entry meaning
    // the current folder. For "/bin:" (size 5) the first round tries "/bin", then start is 5, end
    // is 5 and "." is tried; start becomes 6 and the loop ends.
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        const std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    // strtol skips the blanks after the six characters of "VmRSS:" and stops at the unit. A
    // process that has gone, or a status without that line, gives 0, which passes no bound.
    return 0;
}

RunningChild::RunningChild(const std::string& program, const ChildOptions& options)
    : options_(options), start_(std::chrono::steady_clock::now()) {
    if (options_.timeLimit.count() > 0)
        deadline_ = start_ + options_.timeLimit;
    const bool pipeOut = options_.outputFile.empty();
    const bool pipeErr = options_.captureError && options_.errorFile.empty();
    int out[2] = {-1, -1}, err[2] = {-1, -1}, in[2] = {-1, -1}, exec[2] = {-1, -1};
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(exec, O_CLOEXEC) != 0 ||
        (pipeOut && ::pipe2(out, O_CLOEXEC) != 0) || (pipeErr && ::pipe2(err, O_CLOEXEC) != 0)) {
        CloseAll({&out[0], &out[1], &in[0], &in[1], &err[0], &err[1], &exec[0], &exec[1]});
        return;
    }
    std::vector<std::string> all{program};
    all.insert(all.end(), options_.arguments.begin(), options_.arguments.end());
    std::vector<std::string> environment = ChangedEnvironment(options_.environment);
    // Built before the fork, because allocating memory in the child could hang on a lock that
    // another thread held at that moment.
    std::vector<char*> argv = Pointers(all);
    std::vector<char*> envp = Pointers(environment);

    // The child calls only what is safe between fork and exec in a process with threads.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const auto redirect = [](int fd, const std::string& file, int target) {
            if (!file.empty())
                fd =
                    ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0600);
            return fd >= 0 && ::dup2(fd, target) >= 0;
        };
        // dup2 clears close-on-exec on the copy, so descriptors 0, 1 and 2 survive the exec while
        // the pipe ends they came from do not.
        bool ready = ::dup2(in[0], STDIN_FILENO) >= 0 &&
                     redirect(out[1], options_.outputFile, STDOUT_FILENO) &&
                     ((!options_.captureError && options_.errorFile.empty()) ||
                      redirect(err[1], options_.errorFile, STDERR_FILENO));
        // It starts with every signal's default action and none blocked, whatever the test's.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // An exec resets handlers but keeps ignored signals ignored, hence the explicit reset. The
        // two skipped signals cannot be changed.
        for (int signal = 1; signal < NSIG; ++signal)
            if (signal != SIGKILL && signal != SIGSTOP)
                std::signal(signal, SIG_DFL);
        // Should the parent die before prctl takes effect, no signal would come; the changed
        // parent id reveals that and the start is given up.
        if (options_.endWithTest)
            ready = ready && ::prctl(PR_SET_PDEATHSIG, SIGTERM) == 0 && ::getppid() == parent;
        if (!options_.folder.empty())
            ready = ready && ::chdir(options_.folder.c_str()) == 0;
        for (const auto& [resource, value] : options_.limits) {
            const rlimit limit{value, value};
            ready = ready && ::setrlimit(resource, &limit) == 0;
        }
        // execve returns only on failure. The error number then goes up the exec pipe, and _exit
        // leaves without running the exit handlers copied from the test.
        if (ready)
            ::execve(program.c_str(), argv.data(), envp.data());
        const int failure = errno;
        (void)!::write(exec[1], &failure, sizeof failure);
        ::_exit(127);
    }
    // The parent must drop its copies of the child's ends: with exec[1] still open the read below
    // would never see the end of the pipe, nor would the output pipes ever end.
    CloseAll({&in[0], &out[1], &err[1], &exec[1]});
    if (pid < 0) {
        CloseAll({&in[1], &out[0], &err[0], &exec[0]});
        return;
    }
    // The exec pipe closes without a byte once the program has started in the child.
    int failure = 0;
    ssize_t n;
    while ((n = ::read(exec[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    CloseAll({&exec[0]});
    if (n > 0) {
        CloseAll({&in[1], &out[0], &err[0]});
        // Collects the failed child here, since pid_ is not set and the destructor will not do it.
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return;
    }
    pid_ = pid;
    run_.started = true;
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
    ::fcntl(in_, F_SETFL, O_NONBLOCK);
    // With nothing to write, Pump would not poll this pipe and so not close it; closing now lets
    // the child see the end of its input.
    if (options_.input.empty() && !options_.keepInputOpen)
        CloseAll({&in_});
}

RunningChild::~RunningChild() {
    if (Started() && !reaped_) {
        ::kill(pid_, SIGKILL);
        Reap(true);
    }
    CloseAll({&in_, &out_, &err_});
}

void RunningChild::Reap(bool block) {
    if (!Started() || reaped_)
        return;
    int status = 0;
    rusage usage{};
    pid_t got;
    while ((got = ::wait4(pid_, &status, block ? 0 : WNOHANG, &usage)) < 0 && errno == EINTR) {
    }
    // With WNOHANG, wait4 gives 0 while the child still runs, and nothing is recorded.
    if (got != pid_)
        return;
    // Once reaped, the process id may be given to another process, so Signal and the destructor
    // check this flag before they call kill.
    reaped_ = true;
    run_.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    if (WIFEXITED(status))
        run_.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        run_.signal = WTERMSIG(status);
    run_.peakResidentKb = usage.ru_maxrss;
    // User and system time are summed by unit: 1 s 200000 µs and 0 s 50000 µs give 1 + 250000 *
    // 1e-6 = 1.25.
    run_.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

bool RunningChild::Running() {
    Reap(false);
    return Started() && !reaped_;
}

void RunningChild::Pump(int timeoutMs) {
    if (!reaped_) {
        if (options_.residentBoundKb > 0 && !run_.killedOverBound &&
            ResidentKb(pid_) > options_.residentBoundKb) {
            ::kill(pid_, SIGKILL);
            run_.killedOverBound = true;
        }
        if (deadline_ && !run_.killedOverTime && std::chrono::steady_clock::now() > *deadline_) {
            ::kill(pid_, SIGKILL);
            run_.killedOverTime = true;
        }
    }
    const bool toWrite = written_ < options_.input.size();
    // poll passes over negative descriptors, so closed streams keep their place in the array; with
    // all three closed the call is a plain wait of `timeoutMs`.
    pollfd fds[3] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}, {toWrite ? in_ : -1, POLLOUT, 0}};
    if (::poll(fds, 3, timeoutMs) <= 0)
        return;
    if (fds[2].revents != 0) {
        // A child that ends without reading its input must not end the test with SIGPIPE.
        auto* const oldPipe = std::signal(SIGPIPE, SIG_IGN);
        const ssize_t n =
            ::write(in_, options_.input.data() + written_, options_.input.size() - written_);
        std::signal(SIGPIPE, oldPipe);
        if (n > 0)
            written_ += static_cast<std::size_t>(n);
        const bool given = written_ == options_.input.size();
        // A full pipe or an interruption is tried again at the next Pump; another error, such as a
        // child that closed its input, ends the writing.
        if ((n < 0 && errno != EAGAIN && errno != EINTR) ||
            (given && (!options_.keepInputOpen || inputEnded_)))
            CloseAll({&in_});
    }
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
        if (fds[i].revents == 0)
            continue;
        int& fd = i == 0 ? out_ : err_;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes mean that every writer has closed the stream.
        if (n <= 0)
            CloseAll({&fd});
        else
            (i == 0 ? run_.output : run_.error).append(buffer, static_cast<std::size_t>(n));
    }
}

bool RunningChild::WaitUntil(const std::function<bool()>& holds, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!holds()) {
        // An ended child may have left output in the pipes, so the wait goes on until both are
        // drained and `holds` has seen the last of it.
        if (!Running() && out_ < 0 && err_ < 0)
            return false;
        if (std::chrono::steady_clock::now() > end)
            return false;
        Pump(20);
    }
    return true;
}

bool RunningChild::WaitForError(const std::string& text, std::chrono::milliseconds limit) {
    return WaitUntil([&] { return run_.error.find(text) != std::string::npos; }, limit);
}

void RunningChild::Signal(int signal) const {
    if (Started() && !reaped_)
        ::kill(pid_, signal);
}

void RunningChild::CloseInput() {
    inputEnded_ = true;
    // With bytes still to write the pipe stays open, and Pump closes it after the last one because
    // inputEnded_ is set.
    if (written_ == options_.input.size())
        CloseAll({&in_});
}

ChildRun RunningChild::Wait(std::chrono::milliseconds limit) {
    if (!Started())
        return run_;
    if (limit.count() > 0) {
        const auto end = std::chrono::steady_clock::now() + limit;
        // The limit can only bring the deadline forward: 4 s into a 10 s timeLimit, a limit of 3 s
        // ends the child at 7 s, and one of 8 s leaves it at 10 s.
        deadline_ = deadline_ ? std::min(*deadline_, end) : end;
    }
    CloseInput();
    // A child killed over its time leaves its output to whatever it started, which may never
    // end it.
    while (Running() || out_ >= 0 || err_ >= 0) {
        if (run_.killedOverTime && !Running())
            break;
        Pump(20);
    }
    CloseAll({&in_});
    Reap(true);
    return run_;
}

ChildRun RunChild(const std::string& program, const ChildOptions& options) {
    RunningChild child(program, options);
    return child.Wait(std::chrono::milliseconds(0));
}

} // namespace agtest
