#pragma once

#include "common/transfer/MultiHandle.h"
#include "common/transfer/Transfer.h"

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

struct curl_waitfd;

namespace ag {

/// Runs transfers on one multi handle, on the calling thread, in short slices: between two
/// slices it ends each transfer that passed one of its limits and calls its hook. Connections
/// that the servers keep alive stay with the loop and serve later transfers to the same
/// origin (unless a transfer's handle forbids it). Any number of transfers may run at once.
class TransferLoop {
public:
    /// Called between slices, at least every kSlice while a transfer runs: the window's pump,
    /// or an abort check. It may throw: every running transfer is then abandoned (its
    /// connection closed) and the exception goes on unchanged. Time spent in it counts against
    /// no limit. It must not drive the loop itself.
    using Hook = std::function<void()>;

    static constexpr std::chrono::milliseconds kSlice{25};

    /// Throws std::bad_alloc when libcurl cannot make its handle.
    TransferLoop();
    /// Abandons whatever still runs.
    ~TransferLoop();
    TransferLoop(const TransferLoop&) = delete;
    TransferLoop& operator=(const TransferLoop&) = delete;

    /// Replaces the hook (an empty one does nothing).
    void SetHook(Hook hook);

    /// Starts `transfer` (whose options are set) alongside any that run. It must stay alive
    /// until it has ended. Throws ag::Exception when libcurl refuses it.
    void Start(Transfer& transfer);

    /// Drives the running transfers until at least one has ended and gives the ended ones, in
    /// the order they ended; empty when none runs and none has ended unreported, or when
    /// `until` (when given) has passed first. With nothing running it waits for `until` as
    /// Wait does.
    std::vector<Transfer*>
    Next(std::optional<std::chrono::steady_clock::time_point> until = std::nullopt);

    /// Starts `transfer` and drives the loop until it has ended; others that end meanwhile are
    /// kept for Next(). Rethrows what the sink threw when it ended SinkFailed; otherwise gives
    /// how it ended.
    Transfer::End Run(Transfer& transfer);

    /// Waits `duration` (a pause before a retry), calling the hook every kSlice as while a
    /// transfer runs and driving the transfers that run meanwhile (those that end are kept
    /// for Next()). `stopWaiting`, when given, is asked every slice too: when it gives true
    /// the wait ends at once. True when the whole wait passed. The hook's exceptions go on as
    /// in Next().
    bool Wait(std::chrono::milliseconds duration, const std::function<bool()>& stopWaiting = {});

    /// Waits until the socket `fd` (one of the caller's own, a database connection's, say) may
    /// be read (`forWrite` false) or written, or until `until` has passed: the running
    /// transfers go on meanwhile (those that end are kept for Next()) and the hook is called
    /// every kSlice as in Wait. True when the socket is ready. The hook's exceptions go on as
    /// in Next(). Throws std::logic_error when called from the hook.
    bool WaitForSocket(int fd, bool forWrite, std::chrono::steady_clock::time_point until);

    /// Ends every running transfer at once (End::Abandoned), closing its connection. Abandoned
    /// transfers are not reported by Next(): the caller that abandons them knows them.
    void AbandonAll();

    /// Transfers started and not yet ended.
    std::size_t Running() const { return running_.size(); }

private:
    /// One slice: lets libcurl work, collects the transfers that ended or passed a limit. Its
    /// wait for the network also wakes for `watched` when given (its revents then set).
    void Slice(curl_waitfd* watched = nullptr);
    /// Takes `transfer` out of the multi handle and out of the running ones.
    void Detach(Transfer& transfer);
    /// Calls the hook, leaving its time out of every running transfer's clocks.
    void CallHook();

    MultiHandle multi_;
    Hook hook_;
    std::vector<Transfer*> running_;
    std::deque<Transfer*> ended_;
    bool inHook_ = false;
};

} // namespace ag
