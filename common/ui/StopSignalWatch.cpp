#include "common/ui/StopSignalWatch.h"

#include "common/core/ExitCleanup.h"
#include "common/ui/TApplication.h"

#include <QApplication>
#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace ag {

namespace {

std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);
/// The handler writes a byte here so that the event loop hears of the signal: [0] is read by
/// the notifier, [1] written by the handler.
int g_pipe[2] = {-1, -1};

extern "C" void OnSignal(int signal) {
    int none = 0;
    if (!g_signal.compare_exchange_strong(none, signal)) {
        ExitCleanup::RemoveAll();
        _exit(128 + g_signal.load());
    }
    const char byte = 1;
    (void)!::write(g_pipe[1], &byte, 1);
}

} // namespace

StopSignalWatch::StopSignalWatch() {
    g_signal = 0;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &StopSignalWatch::OnSignalNoticed);
    }
    handler_ = std::make_unique<ScopedSignalHandler>(std::initializer_list<int>{SIGTERM, SIGHUP},
                                                     OnSignal);
}

StopSignalWatch::~StopSignalWatch() {
    handler_.reset();
    delete notifier_;
    for (int& fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    // The program has read ExitStatus by now; a later watch (a test's) starts afresh.
    g_signal = 0;
}

int StopSignalWatch::Signal() {
    return g_signal.load();
}

int StopSignalWatch::ExitStatus() {
    const int signal = Signal();
    return signal != 0 ? 128 + signal : 0;
}

void StopSignalWatch::OnSignalNoticed() {
    char buffer[16];
    while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
    }
    // Inside a job's pump this runs before the pump throws; the job unwinds once the pump
    // returns. Closing the windows also ends a modal box (About, a failure's message).
    if (Application)
        Application->Terminate();
    QApplication::closeAllWindows();
}

} // namespace ag
