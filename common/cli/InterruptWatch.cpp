#include "common/cli/InterruptWatch.h"

#include "common/core/ExitCleanup.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace ag::cli {

namespace {

// Written by the signal handler, read by the job: lock-free atomics are safe for both.
std::atomic<int> g_presses{0};
std::atomic<int> g_stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The first press's notice and the immediate end's; set before the handlers are installed,
// read only by them. No end notice: the immediate end is only asked for.
const char* g_notice = nullptr;
std::size_t g_noticeSize = 0;
const char* g_endNotice = nullptr;
std::size_t g_endNoticeSize = 0;
int g_noticeFd = 2;
// The count that the end notice tells, or none.
const std::atomic<int>* g_stored = nullptr;

int StatusFor(int stopSignal) {
    return 128 + (stopSignal != 0 ? stopSignal : SIGINT);
}

/// Writes the end notice in one write(2), the count's digits before its line end when there is
/// a count: only async-signal-safe calls, no allocation.
void WriteEndNotice() {
    if (g_stored == nullptr || g_endNoticeSize == 0) {
        (void)!write(g_noticeFd, g_endNotice, g_endNoticeSize);
        return;
    }
    char line[1024];
    const std::size_t body = g_endNoticeSize - 1;
    if (body + 16 > sizeof line) {
        (void)!write(g_noticeFd, g_endNotice, g_endNoticeSize);
        return;
    }
    std::memcpy(line, g_endNotice, body);
    std::size_t size = body;
    // Digits from the last; an int has at most 10.
    char digits[12];
    std::size_t count = 0;
    unsigned value = static_cast<unsigned>(std::max(g_stored->load(), 0));
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0)
        line[size++] = digits[--count];
    line[size++] = g_endNotice[body];
    (void)!write(g_noticeFd, line, size);
}

// The watched signals are blocked while the handler runs (ScopedSignalHandler), so it never
// interrupts itself.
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
    if (presses >= 2 && g_endNotice != nullptr) {
        WriteEndNotice();
        ExitCleanup::RemoveAll();
        _exit(StatusFor(g_stopSignal.load()));
    }
    if (presses >= 3) {
        ExitCleanup::RemoveAll();
        _exit(StatusFor(g_stopSignal.load()));
    }
}

} // namespace

InterruptWatch::InterruptWatch(std::string firstPressNotice, int fd,
                               std::optional<std::string> endNotice, const std::atomic<int>* stored)
    : notice_(std::move(firstPressNotice)), endNotice_(std::move(endNotice)) {
    g_presses = 0;
    g_stopSignal = 0;
    g_notice = notice_.data();
    g_noticeSize = notice_.size();
    g_endNotice = endNotice_ ? endNotice_->data() : nullptr;
    g_endNoticeSize = endNotice_ ? endNotice_->size() : 0;
    g_noticeFd = fd;
    g_stored = stored;
    handler_ = std::make_unique<ScopedSignalHandler>(
        std::initializer_list<int>{SIGINT, SIGTERM, SIGHUP}, OnStopSignal);
}

InterruptWatch::~InterruptWatch() {
    handler_.reset();
    g_noticeSize = 0;
    g_notice = nullptr;
    g_endNoticeSize = 0;
    g_endNotice = nullptr;
    g_stored = nullptr;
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
