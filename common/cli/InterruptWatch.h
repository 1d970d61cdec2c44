#pragma once

namespace ag::cli {

/// Counts the presses of Ctrl-C (SIGINT) while it exists. The first press asks the running
/// job to stop as the Cancel button does; the second asks for an immediate end (requests
/// are aborted, the job unwinds, no partial photo stays); a third ends the process at once
/// with status 130, should anything fail to notice the second. Only one watch may exist at a
/// time.
class InterruptWatch {
public:
    /// Installs the handler; the count starts at 0.
    InterruptWatch();
    /// Puts back the handler that was in place before.
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    /// Presses so far; safe from any thread.
    static int Presses();
    /// True from the second press on.
    static bool AbortRequested() { return Presses() >= 2; }
};

} // namespace ag::cli
