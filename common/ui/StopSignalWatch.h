#pragma once

#include "common/core/ScopedSignalHandler.h"

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace ag {

/// The window program's answer to SIGTERM and SIGHUP: the program ends as the user would end
/// it, cleanly. While the watch exists, the first such signal
/// - makes every later pump (TApplication::ProcessMessages) throw EInterrupted and a request
///   or pattern scan that checks Requested stop, so a running job unwinds and removes what it
///   staged;
/// - keeps failures that leave handlers from being shown (TApplication::HandleException);
/// - once the event loop runs again, closes every window and ends the application.
/// A second signal removes the files in the ExitCleanup table and ends the process at once.
/// One watch per process, made on the user-interface thread once the toolkit has started.
class StopSignalWatch : public QObject {
    Q_OBJECT
public:
    StopSignalWatch();
    /// Puts back the handlers that were in place before and forgets the signal received.
    ~StopSignalWatch() override;

    /// The first SIGTERM or SIGHUP received since a watch was made, else 0; safe from any
    /// thread.
    static int Signal();
    static bool Requested() { return Signal() != 0; }
    /// What the program should end with: 128 + the signal, or 0 when none came.
    static int ExitStatus();

private:
    void OnSignalNoticed();

    QSocketNotifier* notifier_ = nullptr;
    std::unique_ptr<ScopedSignalHandler> handler_;
};

} // namespace ag
