#include "common/cli/CommandLineDriver.h"

#include "common/archive/RunArchive.h"
#include "common/cli/AlbumListRun.h"
#include "common/cli/ClientSocketWaiter.h"
#include "common/cli/CommandLineArchive.h"
#include "common/cli/ConfigArguments.h"
#include "common/cli/ConsoleWindow.h"
#include "common/cli/CreatedFolders.h"
#include "common/cli/ErrorFile.h"
#include "common/cli/ExitStatus.h"
#include "common/cli/InfoJsonRecorder.h"
#include "common/cli/InterruptWatch.h"
#include "common/cli/Messages.h"
#include "common/cli/RequestLog.h"
#include "common/cli/StandardStreams.h"
#include "common/cli/Terminal.h"
#include "common/cli/TerminalText.h"
#include "common/cli/TransferOptions.h"
#include "common/cli/WindowHandOver.h"
#include "common/core/AddressPassword.h"
#include "common/core/AlbumRun.h"
#include "common/core/Exceptions.h"
#include "common/core/JobEventsTee.h"
#include "common/core/JobTexts.h"
#include "common/core/Limits.h"
#include "common/core/SiteBase.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace ag::cli {

namespace {

using AlbumEnd = AlbumListRun::AlbumEnd;

/// A failure's message as a terminal shows it: its lines (ended by "\r\n" or "\n") each with
/// its control characters escaped, joined by "\n".
std::string ForTerminal(std::string_view message) {
    std::string text;
    for (;;) {
        const auto end = message.find('\n');
        std::string_view line = message.substr(0, end);
        if (end != std::string_view::npos && line.ends_with('\r'))
            line.remove_suffix(1);
        text += TerminalText(line);
        if (end == std::string_view::npos)
            return text;
        text += '\n';
        message.remove_prefix(end + 1);
    }
}

/// The notice of the first Ctrl-C for `invocation`; on a terminal broken at its spaces to the
/// terminal's width, so that no word is split at its edge, the first line leaving room for an
/// echoed "^C" when `live` does not erase it first.
std::string StopNotice(const Invocation& invocation, bool live) {
    const std::string notice =
        invocation.width > 1 ? texts::kStopAfterPhotos : texts::kStopAfterPhoto;
    if (!isatty(STDERR_FILENO))
        return notice;
    return BrokenAtSpaces(notice, TerminalColumns(STDERR_FILENO),
                          live ? 0 : EchoedInterruptColumns(STDERR_FILENO));
}

/// The recorder of the album's info.json when `invocation` asks for one, from now on, in the
/// folder that `window` names.
std::optional<InfoJsonRecorder> InfoJsonFor(const Invocation& invocation, const ProgramInfo& names,
                                            const ConsoleWindow& window) {
    if (!invocation.writeInfoJson)
        return std::nullopt;
    return InfoJsonRecorder([&window] { return window.FolderText(); },
                            {names.name, names.version, invocation.album,
                             JobSiteBase(invocation.siteBase, invocation.album),
                             std::chrono::system_clock::now()});
}

/// Writes the album's info.json when `info` records the run, which ended as `end` after
/// `failure` (empty for none), and gives how the album ends: a file that cannot be written is
/// named on standard error and turns 0 into 1, its message the reason.
AlbumEnd WithInfoJson(std::optional<InfoJsonRecorder>& info, AlbumEnd end,
                      const std::string& failure) {
    if (!info)
        return end;
    try {
        info->Finish(end.status, failure, std::chrono::system_clock::now());
    } catch (const std::exception& problem) {
        const std::string message = WithoutPasswords(problem.what());
        StandardErrorText().Line(ForTerminal(message));
        if (end.status == kExitDone)
            return {kExitFailure, message};
    }
    return end;
}

/// Runs the album of `invocation` on the layout of `program` through `client` and gives its
/// exit status, with why for any but 0 (the failure's message as printed, the tally of the
/// photos not stored, the stop); the photos that `store` knows (nullptr: no archive) are left
/// alone. `live`: the status is drawn as one live line. Each photo stored is also counted in
/// `stored`.
AlbumEnd RunAlbum(const Invocation& invocation, const ProgramDescription& program,
                  SiteClient& client, archive::DownloadArchive* store, bool live,
                  std::atomic<int>& stored) {
    ConsoleWindow::Display display{live, [] { return TerminalColumns(STDERR_FILENO); },
                                   invocation.quiet};
    // The final status goes to standard output: one terminal behind both shows it once.
    display.finalStatusElsewhere = !invocation.listOnly && OutputsShareATerminal();
    ConsoleWindow window({invocation.album, invocation.folder, invocation.skipExisting},
                         StandardErrorText(), display, InterruptWatch::Presses);
    window.AlsoCountStoredIn(stored);
    // The list's file names are the bytes a download would write to disk.
    if (invocation.listOnly)
        window.ListPhotosTo(StandardOutputBytes());
    if (invocation.listOnly && store)
        window.MarkKnownPhotos();
    std::optional<archive::RunArchive> photoArchive;
    if (store)
        photoArchive.emplace(*store, program.commandLine.name,
                             program.commandLine.archiveKeysByPage
                                 ? archive::KeySource::PhotoPage
                                 : archive::KeySource::ImageAddress);
    RequestLog requests(window, invocation.verbose);
    // The album's info.json hears the run beside the window, and is written at every end of
    // it but the immediate one.
    std::optional<InfoJsonRecorder> info = InfoJsonFor(invocation, program.commandLine, window);
    std::optional<JobEventsTee> both;
    if (info)
        both.emplace(window, *info);
    JobEvents& events = both ? static_cast<JobEvents&>(*both) : window;
    // A job that fails removes the folders it made for FOLDER while they are empty.
    const CreatedFolders created(invocation.folder);
    JobResult result;
    try {
        client.SetObserver(&requests);
        client.SetPump([&window] { window.ProcessMessages(); });
        const std::unique_ptr<PageLayout> layout = program.makeLayout(window);
        AlbumRun run(window, events, *layout, client);
        run.SetWidth(invocation.width);
        run.SetRange(invocation.range);
        run.SetArchive(photoArchive ? &*photoArchive : nullptr);
        run.SetAbortAfter(invocation.abortAfter);
        result = run.Run(invocation.siteBase);
        // Every record of the album is durable, or its failure names the files left
        // unrecorded, before the album's status is told.
        if (store && !invocation.listOnly)
            store->Flush();
    } catch (const std::exception& failure) {
        window.CloseStatusLine();
        // After the second Ctrl-C, SIGTERM or SIGHUP any failure is the abandoned request or
        // pump.
        if (InterruptWatch::AbortRequested()) {
            StandardErrorText().Line(std::string(texts::kInterrupted) + texts::kStoredSoFar +
                                     std::to_string(stored.load()));
            return {InterruptWatch::StoppedStatus(),
                    StoppedReason(InterruptWatch::StoppedStatus())};
        }
        // Every failure hides the passwords of the addresses it names; this is the last
        // place to catch one that came from elsewhere. The step it came from, when the job
        // told it, goes first.
        const std::string& step = window.FailedStep();
        const std::string message =
            (step.empty() ? "" : step + ": ") + WithoutPasswords(failure.what());
        // After the first Ctrl-C the job was on its way to a stop, and the press may be what
        // made the failure final (it ends a wait before a retry, and no retry follows it): the
        // program ends as stopped, the failure told.
        const int status =
            InterruptWatch::Presses() >= 1 ? InterruptWatch::StoppedStatus() : kExitFailure;
        // Written first, so that a folder the job made keeps it.
        WithInfoJson(info, status, message);
        created.RemoveEmpty();
        StandardErrorText().Line(ForTerminal(message));
        return {status, message};
    }
    window.CloseStatusLine();
    switch (result.end) {
    case JobResult::End::NoPhotoCount:
    case JobResult::End::NoPhotoLinks:
        WithInfoJson(info, kExitEmptyAlbum, result.message);
        created.RemoveEmpty();
        // The first page's error status, when it had one, says why it held no count.
        StandardErrorText().Line(
            (result.firstPageStatus.empty() ? "" : TerminalText(result.firstPageStatus) + ": ") +
            result.message);
        return {kExitEmptyAlbum,
                (result.firstPageStatus.empty() ? "" : result.firstPageStatus + ": ") +
                    result.message};
    case JobResult::End::Cancelled:
    case JobResult::End::Done:
        break;
    }
    // A listing stores nothing, and lacks the photos it could not list: those the pages did not
    // give (within the ceiling) and those whose address cannot be requested. Standard output
    // holds the list alone.
    const int notStored = invocation.listOnly ? result.TakenNotStored() : result.NotStored();
    // The known photos are counted only where an archive is in use.
    const std::optional<int> known = store ? std::optional<int>(result.known) : std::nullopt;
    if (!invocation.listOnly) {
        if (result.skipped > 0 || result.known > 0 || notStored > 0)
            StandardErrorText().Line(
                texts::PhotoTally(result.downloaded, result.skipped, notStored, known));
        StandardOutputText().Line(TerminalText(window.Status()));
    }
    // A stop signal that came after the job's last look at it still ends the program as that
    // signal does.
    if (InterruptWatch::StopSignal() != 0)
        return {InterruptWatch::StoppedStatus(), StoppedReason(InterruptWatch::StoppedStatus())};
    if (result.end == JobResult::End::Cancelled)
        return WithInfoJson(info, {kExitInterrupted, StoppedReason(kExitInterrupted)}, {});
    if (notStored > 0)
        return WithInfoJson(info,
                            {kExitSomeFailed, texts::PhotoTally(result.downloaded, result.skipped,
                                                                notStored, known)},
                            {});
    return WithInfoJson(info, kExitDone, {});
}

int RunJob(const Invocation& invocation, const ProgramInfo& info,
           const ProgramDescription& program) {
    const bool live = StatusIsLive() && !invocation.quiet;
    // The notice is written from the signal handler: a photo request holds this thread until
    // it ends, so a notice printed at the next pump could come a minute after the press. On a
    // live display it first erases the status line, which is then drawn again below it.
    // The immediate end (the second press, SIGTERM, SIGHUP) ends the program from the handler
    // too, within a second whatever the job holds: unwinding a job that holds large tables
    // would take many seconds.
    // The end notice counts the photos stored, of every album so far.
    const std::string erase = live ? "\r\033[K" : "";
    std::atomic<int> stored{0};
    // They are written in the codeset of standard error, converted here once.
    const InterruptWatch watch(
        InStandardStreamsCodeset(erase + StopNotice(invocation, live) + "\n"), STDERR_FILENO,
        InStandardStreamsCodeset(erase + texts::kInterrupted + texts::kStoredSoFar + "\n"),
        &stored);
    std::unique_ptr<SiteClient> client;
    // A database archive waits for its server on the client's engine: photos under way go on.
    ClientSocketWaiter waiter;
    // One archive for every album of the invocation, opened before any request.
    std::unique_ptr<archive::DownloadArchive> store;
    try {
        client = program.makeClient();
        ApplyTransferOptions(*client, invocation);
        waiter.Attach(client.get());
        if (invocation.downloadArchive) {
            archive::ArchiveOptions options;
            options.connectTimeout = invocation.connectTimeout.value_or(limits::kConnect);
            options.queryTimeout = invocation.timeout.value_or(limits::kStall);
            options.waiter = &waiter;
            store =
                OpenCommandLineArchive(*invocation.downloadArchive, invocation.listOnly, options);
        }
    } catch (const std::exception& failure) {
        StandardErrorText().Line(ForTerminal(WithoutPasswords(failure.what())));
        // Ctrl-C ends a wait for the archive: the program ends as stopped.
        return InterruptWatch::Presses() >= 1 ? InterruptWatch::StoppedStatus() : kExitFailure;
    }
    // A listing writes no error file.
    std::optional<ErrorFile> errors;
    if (invocation.errorFile && !invocation.listOnly)
        errors.emplace(*invocation.errorFile);
    if (!invocation.inputFile) {
        const AlbumEnd end = RunAlbum(invocation, program, *client, store.get(), live, stored);
        if (errors && end.status != kExitDone)
            AppendAlbum(*errors, end.status, end.reason, invocation.album,
                        ListFolderName(invocation.folder), StandardErrorText());
        return end.status;
    }
    AlbumListRun list(
        invocation, info,
        [&](const Invocation& album) {
            return RunAlbum(album, program, *client, store.get(), live, stored);
        },
        [&] {
            if (InterruptWatch::Presses() >= 1 || InterruptWatch::StopSignal() != 0)
                return InterruptWatch::StoppedStatus();
            // An archive that failed would fail every album after it: the list stops.
            return ArchiveFailed(store.get()) ? kExitFailure : 0;
        },
        StandardOutputText(), StandardErrorText());
    list.WriteErrorsTo(errors ? &*errors : nullptr);
    return list.Run();
}

} // namespace

int RunFromCommandLine(int argc, char** argv, const ProgramDescription& program) {
    const ProgramInfo info = CommandLineInfo(program);
    const ParsedCommandLine parsed = ParseCommandLine(
        info, std::vector<std::string>(argv, argv + argc), DefaultConfigPath(info.name));
    if (!parsed.invocation) {
        StandardOutputText().WriteNow(parsed.out);
        StandardErrorText().WriteNow(parsed.err);
        return parsed.exitStatus;
    }
    return RunJob(*parsed.invocation, info, program);
}

int RunProgram(int argc, char** argv, const ProgramDescription& program, const char* localeFolder,
               const char* windowProgram) {
    // A file-size limit (ulimit -f) makes the write fail instead of killing the program, so
    // that the failure takes its normal way: a photo fails, the page file ends the job.
    std::signal(SIGXFSZ, SIG_IGN);
    const ProgramInfo& names = program.commandLine;
    SetUpMessages(names.name.c_str(), localeFolder);
    if (argc > 1)
        return RunFromCommandLine(argc, argv, program);
    return HandOverToWindow(names.name, names.windowPackage, windowProgram, argv);
}

} // namespace ag::cli
