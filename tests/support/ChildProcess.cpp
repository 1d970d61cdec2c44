#include "tests/support/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace agtest {

namespace {

/// This process's environment with `changes` applied, as "NAME=value" strings.
std::vector<std::string>
ChangedEnvironment(const std::map<std::string, std::optional<std::string>>& changes) {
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

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

void CloseAll(std::initializer_list<int*> fds) {
    for (int* fd : fds)
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
}

} // namespace

long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

ChildRun RunChild(const std::string& program, const ChildOptions& options) {
    const auto start = std::chrono::steady_clock::now();
    ChildRun run;
    int out[2] = {-1, -1}, err[2] = {-1, -1}, in[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0 ||
        (options.captureError && ::pipe2(err, O_CLOEXEC) != 0)) {
        CloseAll({&out[0], &out[1], &in[0], &in[1], &err[0], &err[1]});
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (options.captureError)
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);

    std::vector<std::string> all{program};
    all.insert(all.end(), options.arguments.begin(), options.arguments.end());
    std::vector<std::string> environment = ChangedEnvironment(options.environment);
    std::vector<char*> argv = Pointers(all);
    std::vector<char*> envp = Pointers(environment);

    pid_t pid = 0;
    const int spawned =
        ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    CloseAll({&in[0], &out[1], &err[1]});
    if (spawned != 0) {
        CloseAll({&in[1], &out[0], &err[0]});
        return run;
    }
    run.started = true;
    // A child that ends without reading its input must not end the test with SIGPIPE.
    ::fcntl(in[1], F_SETFL, O_NONBLOCK);
    auto* const oldPipe = std::signal(SIGPIPE, SIG_IGN);
    std::size_t written = 0;
    if (options.input.empty())
        CloseAll({&in[1]});

    char buffer[4096];
    while (out[0] >= 0 || err[0] >= 0) {
        if (options.residentBoundKb > 0 && !run.killedOverBound &&
            ResidentKb(pid) > options.residentBoundKb) {
            ::kill(pid, SIGKILL);
            run.killedOverBound = true;
        }
        if (options.timeLimit.count() > 0 && !run.killedOverTime &&
            std::chrono::steady_clock::now() - start > options.timeLimit) {
            ::kill(pid, SIGKILL);
            run.killedOverTime = true;
        }
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
        const int ready = ::poll(fds, 3, 20);
        if (ready <= 0)
            continue;
        if (fds[2].revents != 0) {
            const ssize_t n =
                ::write(in[1], options.input.data() + written, options.input.size() - written);
            if (n > 0)
                written += static_cast<std::size_t>(n);
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == options.input.size())
                CloseAll({&in[1]});
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].revents == 0)
                continue;
            int& fd = i == 0 ? out[0] : err[0];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                CloseAll({&fd});
            else
                (i == 0 ? run.output : run.error).append(buffer, static_cast<std::size_t>(n));
        }
    }
    CloseAll({&in[1]});
    std::signal(SIGPIPE, oldPipe);

    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    run.peakResidentKb = usage.ru_maxrss;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return run;
}

} // namespace agtest
