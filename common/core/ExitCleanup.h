#pragma once

#include <csignal>
#include <string>

namespace ag {

/// Keeps a file's path, for its own life, in a fixed table that a signal handler can empty
/// before it ends the process at once (_exit), when no destructor will run: the page file and a
/// staged photo are removed even then. The normal ways out remove the files themselves; this
/// is only for the abrupt one.
///
/// The table holds kSlots paths of up to kPathBytes - 1 bytes; a path beyond either is not kept
/// (the file is then only removed by the normal ways out). Entries are made and dropped on the
/// job's thread only.
class ExitCleanup {
public:
    /// The page file and the staged photos of up to 16 photos fetched at once, with room to
    /// spare.
    static constexpr int kSlots = 32;
    static constexpr std::size_t kPathBytes = 4096;

    /// Keeps `path` until destruction (or Release).
    explicit ExitCleanup(const std::string& path);
    ~ExitCleanup();
    ExitCleanup(const ExitCleanup&) = delete;
    ExitCleanup& operator=(const ExitCleanup&) = delete;

    /// Drops the path from the table now (the file was renamed or removed).
    void Release();

    /// Removes every file in the table. Async-signal-safe: it only reads the table and calls
    /// unlink.
    static void RemoveAll() noexcept;

    /// Holds back the signals that end a process at once (SIGINT, SIGTERM, SIGHUP) on the
    /// calling thread while it exists, and lets those that came meanwhile through when it goes.
    /// Made around the making of a file and its entry in the table, so that an end at once
    /// comes before the file exists or once it is listed, never in between.
    class SignalsHeld {
    public:
        SignalsHeld();
        ~SignalsHeld();
        SignalsHeld(const SignalsHeld&) = delete;
        SignalsHeld& operator=(const SignalsHeld&) = delete;

    private:
        sigset_t previous_;
    };

private:
    int slot_ = -1;
};

} // namespace ag
