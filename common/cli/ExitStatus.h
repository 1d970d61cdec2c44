#pragma once

namespace ag::cli {

/// Exit statuses of both programs in command-line mode.
enum ExitStatus : int {
    kExitDone = 0,          ///< the job ran through to "Готово..."
    kExitFailure = 1,       ///< a failure ended the job
    kExitUsage = 2,         ///< bad usage
    kExitEmptyAlbum = 3,    ///< the album page gave no photo count or no photo link
    kExitSomeFailed = 4,    ///< the job ran to its end, but some photos were not stored
    kExitInterrupted = 130, ///< stopped with Ctrl-C (128 + SIGINT, as shells report it)
    kExitHangUp = 129,      ///< stopped by SIGHUP (128 + SIGHUP)
    kExitTerminated = 143,  ///< stopped by SIGTERM (128 + SIGTERM)
};

} // namespace ag::cli
