/*
 * Keeps file paths in a static table that a signal handler can walk to unlink them; each object
 * claims at most one slot, whose ready flag tells the handler whether its path may be used.
 */
#include "common/core/ExitCleanup.h"

#include <atomic>
#include <cstring>
#include <pthread.h>
#include <unistd.h>

namespace ag {

namespace {

struct Slot {
    /// Set once `path` is complete; read by the signal handler, so a lock-free atomic.
    std::atomic<bool> ready{false};
    bool taken = false;
    char path[ExitCleanup::kPathBytes] = {};
};
static_assert(std::atomic<bool>::is_always_lock_free);

Slot g_slots[ExitCleanup::kSlots];

} // namespace

ExitCleanup::ExitCleanup(const std::string& path) {
    if (path.empty() || path.size() >= kPathBytes)
        return;
    for (int i = 0; i < kSlots; ++i) {
        Slot& slot = g_slots[i];
        if (slot.taken)
            continue;
        slot.taken = true;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        // Set last, so a signal that arrives during the copy finds the slot not ready.
        slot.ready.store(true);
        slot_ = i;
        return;
    }
}

ExitCleanup::~ExitCleanup() {
    Release();
}

void ExitCleanup::Release() {
    if (slot_ < 0)
        return;
    Slot& slot = g_slots[slot_];
    // Cleared before the slot is free again, so the handler skips it while a later path is copied
    // in.
    slot.ready.store(false);
    slot.taken = false;
    slot_ = -1;
}

ExitCleanup::SignalsHeld::SignalsHeld() {
    sigset_t stop;
    sigemptyset(&stop);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stop, signal);
    pthread_sigmask(SIG_BLOCK, &stop, &previous_);
}

ExitCleanup::SignalsHeld::~SignalsHeld() {
    // Restoring the saved mask, rather than unblocking the three signals, keeps blocked what was
    // blocked before.
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void ExitCleanup::RemoveAll() noexcept {
    for (Slot& slot : g_slots)
        if (slot.ready.load())
            (void)::unlink(slot.path);
}

} // namespace ag
