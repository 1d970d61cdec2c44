#include "InterruptWatch.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace ag::cli {

namespace {

// Written by the signal handler, read by the job: a lock-free atomic is safe for both.
std::atomic<int> g_presses{0};
static_assert(std::atomic<int>::is_always_lock_free);

struct sigaction g_previous {};

extern "C" void OnInterrupt(int) {
    if (g_presses.fetch_add(1) + 1 >= 3)
        _exit(130);
}

} // namespace

InterruptWatch::InterruptWatch() {
    g_presses = 0;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &g_previous);
}

InterruptWatch::~InterruptWatch() {
    sigaction(SIGINT, &g_previous, nullptr);
}

int InterruptWatch::Presses() {
    return g_presses.load();
}

} // namespace ag::cli
