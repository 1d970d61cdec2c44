/*
 * Runs a child process, collects its standard output through a pipe and reports how it ended and
 * what it used. RunChild spawns the child, then alternates between checking its memory and reading
 * the pipe until the output ends, and only then reaps it. ResidentKb supplies the memory figure
 * from /proc and can also be used alone on another process.
 */
#include "tests/faults/ChildProcess.h"

#include <cerrno>
#include <chrono>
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

namespace faults {

long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

ChildRun RunChild(const std::string& program, const std::vector<std::string>& arguments,
                  long residentBoundKb) {
    const auto start = std::chrono::steady_clock::now();
    ChildRun run;
    int pipeFds[2];
    // Close-on-exec keeps the original pipe ends out of the child; the copy that dup2 makes as its
    // standard output stays open.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);

    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // The pointers refer into the strings of `all`, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned =
        ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    // The parent's write end is closed next, as otherwise the read loop would never see the end of
    // the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return run;
    }
    run.started = true;

    char buffer[4096];
    for (;;) {
        // The child is not reaped yet, so its pid cannot have passed to another process. After the
        // kill the loop goes on, draining what was already written.
        if (residentBoundKb > 0 && !run.killedOverBound && ResidentKb(pid) > residentBoundKb) {
            ::kill(pid, SIGKILL);
            run.killedOverBound = true;
        }
        pollfd readable{pipeFds[0], POLLIN, 0};
        // The 20 ms timeout brings the memory check round even when the child prints nothing.
        const int ready = ::poll(&readable, 1, 20);
        if (ready == 0 || (ready < 0 && errno == EINTR))
            continue;
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        run.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);

    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child, and a signal that interrupts the wait only restarts
    // it.
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    run.peakResidentKb = usage.ru_maxrss;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return run;
}

} // namespace faults
