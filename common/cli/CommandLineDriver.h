#pragma once

#include "common/cli/ProgramDescription.h"

namespace ag::cli {

/// The command-line mode of a program, headless: parses the arguments (ParseCommandLine),
/// after the options of the program's config file (DefaultConfigPath) unless they name another,
/// and for a job sets up a ConsoleWindow on standard error (live when that is a terminal,
/// silent with --quiet; when standard output is the same terminal, without a line of the final
/// status, which standard output shows) and the Ctrl-C watch (whose first press says that the
/// job stops after the photo under way, or with -j N after the photos under way; on a terminal
/// broken between words at its width), runs the program's job, and gives the exit status:
/// - 0: "Готово..." — the final status printed alone on standard output;
/// - 1: a failure ended the job — its message on standard error, after the page it came
///   from when the job names one ("Страница альбома <address>: "); the folders that the job
///   made for FOLDER are removed while empty (so too for 3);
/// - 2: bad usage — a short usage text on standard error (help and version give 0);
/// - 3: the album page gave no photo count or no photo link — a message on standard error,
///   after the first page's status when its answer gave no page ("404 Not Found: ...");
/// - 4: "Готово...", but a photo within the declared count was not stored — each such photo
///   named on standard error as it fails — or the album declares more photos than a job takes
///   (ag::kMaxAlbumPhotos), which is said once on standard error;
/// - 130: Ctrl-C — after the first press the cancelled final status on standard output (or,
///   when a failure ended the job on its way to the stop, that failure's message on standard
///   error), after the second "Прервано; сохранено изображений: <n>" on standard error;
/// - 143 / 129: SIGTERM / SIGHUP — the job stops at once, as after a second Ctrl-C.
/// After a job that ran through or was cancelled, when a photo was skipped, known or not stored,
/// the last line on standard error counts the photos stored, skipped, known (with an archive)
/// and not stored.
/// With --download-archive one archive (OpenCommandLineArchive) serves every album of the
/// invocation, opened before any request: one that cannot be opened is exit 1 before any
/// request, its message naming it; each album's run leaves alone the photos it knows and records
/// those stored or skipped (archive::RunArchive, keyed as ProgramInfo::archiveKeysByPage says),
/// and stops where -A says (AlbumRun::SetAbortAfter); once the album's run is through, the
/// archive's Flush waits for every record in flight before the album's status is told, a failure
/// of one ending the album with exit 1, naming the files left unrecorded. An archive that stays
/// held by another process past its wait ends the album with exit 1; Ctrl-C during the wait
/// with 130.
/// Every line printed has its control characters escaped (TerminalText), and is written in
/// the locale's codeset (WriteStandardStreamsInLocaleCodeset), the Ctrl-C notices included.
/// With -g (Invocation::listOnly) the window lists the photos on standard output
/// (ConsoleWindow::ListPhotosTo), as the bytes a download would write (StandardOutputBytes),
/// and neither the final status nor the photo tally is printed:
/// the exit status is 0, 1, 3 or 130 as above, or 4 when the listing lacks a photo of those
/// taken (the pages gave fewer than the album declares, up to ag::kMaxAlbumPhotos) or a photo's
/// address cannot be requested (named on standard error as a download names it).
/// The job is the album run (AlbumRun) on the program's layout, made for each album, through
/// one client of the program for every album of the invocation (so that its connections and
/// the options given once serve them all: ApplyTransferOptions), at the invocation's width;
/// while an album runs, the client tells its requests to the album's request log and pumps
/// the console window as it waits, so that the live line is drawn again and Ctrl-C is seen
/// during a request too.
/// With --write-info-json (Invocation::writeInfoJson) an InfoJsonRecorder hears each album's run
/// beside the window and writes its info.json at every end above but a stop at once, before
/// the folders the job made are removed (which then hold it); a file that cannot be written is
/// named on standard error and turns 0 into 1.
/// With -i the albums of the list run one after another on that client, as AlbumListRun says,
/// each as one album is run above.
/// Needs no display and loads no Qt library.
int RunFromCommandLine(int argc, char** argv, const ProgramDescription& program);

/// The entry routine of a program's command line: with arguments, the command-line mode
/// (RunFromCommandLine), else the hand-over to the window program at `windowProgram`
/// (HandOverToWindow), which this process becomes. Sets up the messages in the user's language
/// from `localeFolder` (SetUpMessages, both paths relative to the executable's folder) first,
/// and makes a write past a file-size limit fail instead of ending the process. Returns the
/// process exit status.
int RunProgram(int argc, char** argv, const ProgramDescription& program, const char* localeFolder,
               const char* windowProgram);

} // namespace ag::cli
