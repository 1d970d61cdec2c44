#pragma once

#include "common/core/ScopedSignalHandler.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace ag::cli {

/// Watches the signals that stop a job while it exists. Ctrl-C (SIGINT) is counted: the first
/// press asks the running job to stop as the Cancel button does; the second asks for an
/// immediate end. SIGTERM and SIGHUP ask for the immediate end at once, as a second press
/// does. The immediate end is either a request that the job notices (requests and a running
/// pattern scan are abandoned, the job unwinds, nothing staged stays) or, for a watch made with
/// an end notice, the end of the process from the signal handler itself: the notice is
/// written, the files in the ExitCleanup table are removed and the process ends (_exit) with
/// StoppedStatus, at once, whatever the job is doing and however much it holds (no destructor
/// runs over its tables). One signal more after the immediate end was asked for removes the
/// files in the ExitCleanup table and ends the process at once (_exit), should anything fail to
/// notice the request. Only one watch may exist at a time.
class InterruptWatch {
public:
    /// Installs the handlers; the count starts at 0 and no stop signal is held. The first
    /// Ctrl-C writes `firstPressNotice` (when not empty) to `fd` from the handler itself, in
    /// one write(2), so that the user hears at once that the press was taken, even while a
    /// request holds the job's thread. With an `endNotice`, the immediate end ends the process
    /// as said above, after writing the notice to `fd` in one write(2). The texts must stay the
    /// same while the watch exists. With `stored`, the end notice's line end (its last
    /// character) is written after the decimal digits of the count it holds then, in the same
    /// write; it must outlive the watch and be lock-free.
    explicit InterruptWatch(std::string firstPressNotice = {}, int fd = 2,
                            std::optional<std::string> endNotice = std::nullopt,
                            const std::atomic<int>* stored = nullptr);
    /// Puts back the handlers that were in place before.
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    /// Ctrl-C presses so far, with SIGTERM and SIGHUP counted as two; safe from any thread.
    static int Presses();
    /// The first SIGTERM or SIGHUP received, else 0.
    static int StopSignal();
    /// True from the second press, or from a SIGTERM or SIGHUP, on.
    static bool AbortRequested() { return Presses() >= 2; }
    /// The status a stopped program ends with, as shells report a death by the signal:
    /// 128 + the stop signal when one came (143 for SIGTERM, 129 for SIGHUP), else 130.
    static int StoppedStatus();

private:
    std::string notice_;
    std::optional<std::string> endNotice_;
    std::unique_ptr<ScopedSignalHandler> handler_;
};

} // namespace ag::cli
