#pragma once

#include <csignal>
#include <initializer_list>
#include <vector>

namespace ag {

/// Installs one handler for a set of signals while it exists, and puts back the handlers that
/// were in place before when it goes. The handler runs with every signal of the set blocked, so
/// it never interrupts itself, and interrupted system calls restart (SA_RESTART).
class ScopedSignalHandler {
public:
    ScopedSignalHandler(std::initializer_list<int> watched, void (*handler)(int));
    ~ScopedSignalHandler();
    ScopedSignalHandler(const ScopedSignalHandler&) = delete;
    ScopedSignalHandler& operator=(const ScopedSignalHandler&) = delete;

private:
    struct Previous {
        int signal;
        struct sigaction action;
    };
    std::vector<Previous> previous_;
};

} // namespace ag
