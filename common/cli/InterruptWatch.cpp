#include "InterruptWatch.h"

#include "ExitCleanup.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <unistd.h>
#include <utility>

namespace ag::cli {

namespace {

// Written by the signal handler, read by the job: lock-free atomics are safe for both.
std::atomic<int> g_presses{0};
std::atomic<int> g_stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The first press's notice; set before the handlers are installed, read only by them.
const char* g_notice = nullptr;
std::size_t g_noticeSize = 0;
int g_noticeFd = 2;

constexpr int kWatched[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previous[3]{};

int StatusFor(int stopSignal) {
    return 128 + (stopSignal != 0 ? stopSignal : SIGINT);
}

// The watched signals are blocked while the handler runs, so it never interrupts itself.
extern "C" void OnStopSignal(int signal) {
    int presses = g_presses.load() + 1;
    if (signal != SIGINT) {
        int none = 0;
        g_stopSignal.compare_exchange_strong(none, signal);
        // A first stop signal asks for the immediate end; after that it is one more press.
        presses = presses < 2 ? 2 : presses;
    }
    g_presses.store(presses);
    if (signal == SIGINT && presses == 1 && g_noticeSize > 0) {
        // write(2) is async-signal-safe; errno is kept for the code the signal interrupted.
        const int savedErrno = errno;
        (void)!write(g_noticeFd, g_notice, g_noticeSize);
        errno = savedErrno;
    }
    if (presses >= 3) {
        ExitCleanup::RemoveAll();
        _exit(StatusFor(g_stopSignal.load()));
    }
}

} // namespace

InterruptWatch::InterruptWatch(std::string firstPressNotice, int fd)
    : notice_(std::move(firstPressNotice)) {
    g_presses = 0;
    g_stopSignal = 0;
    g_notice = notice_.data();
    g_noticeSize = notice_.size();
    g_noticeFd = fd;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : kWatched)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i)
        sigaction(kWatched[i], &action, &g_previous[i]);
}

InterruptWatch::~InterruptWatch() {
    for (int i = 0; i < 3; ++i)
        sigaction(kWatched[i], &g_previous[i], nullptr);
    g_noticeSize = 0;
    g_notice = nullptr;
}

int InterruptWatch::Presses() {
    return g_presses.load();
}

int InterruptWatch::StopSignal() {
    return g_stopSignal.load();
}

int InterruptWatch::StoppedStatus() {
    return StatusFor(StopSignal());
}

} // namespace ag::cli
