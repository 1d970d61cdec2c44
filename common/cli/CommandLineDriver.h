#pragma once

#include "common/cli/CommandLineOptions.h"
#include "common/core/JobResult.h"
#include "common/core/JobWindow.h"
#include "common/core/RequestObserver.h"

#include <functional>
#include <string>

namespace ag::cli {

/// Runs one download job on `window` as `invocation` asks (its album into its folder, the site
/// at its siteBase or the album's own, through its proxy) and says how it ended, with its
/// counts (an album page that gave nothing to download as such an end, with its text); a
/// failure goes on as an exception. `requests` is to hear the job's requests (its client's
/// observer) and lives until the call returns. Called once per album, on the calling thread.
using JobRunner = std::function<JobResult(JobWindow& window, const Invocation& invocation,
                                          RequestObserver& requests)>;
/// Makes what every album of one command line shares (the client, whose connections stay open
/// from one album to the next) and gives the runner of an album on it. Called once, on the
/// calling thread, when there is a job to run.
using JobRunnerFactory = std::function<JobRunner(const Invocation& invocation)>;

/// The command-line mode of a program, headless: parses the arguments (ParseCommandLine),
/// and for a job sets up a ConsoleWindow on standard error (live when that is a terminal,
/// silent with --quiet; when standard output is the same terminal, without a line of the final
/// status, which standard output shows) and the Ctrl-C watch (whose first press says that the
/// job stops after the photo under way, or with -j N after the photos under way; on a terminal
/// broken between words at its width), runs `job`, and gives the exit status:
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
/// After a job that ran through or was cancelled, when a photo was skipped or not stored, the
/// last line on standard error counts the photos stored, skipped and not stored.
/// Every line printed has its control characters escaped (TerminalText), and is written in
/// the locale's codeset (WriteStandardStreamsInLocaleCodeset), the Ctrl-C notices included.
/// With -g (Invocation::listOnly) the window lists the photos on standard output
/// (ConsoleWindow::ListPhotosTo), as the bytes a download would write (StandardOutputBytes),
/// and neither the final status nor the photo tally is printed:
/// the exit status is 0, 1, 3 or 130 as above, or 4 when the listing lacks a photo of those
/// taken (the pages gave fewer than the album declares, up to ag::kMaxAlbumPhotos) or a photo's
/// address cannot be requested (named on standard error as a download names it).
/// With -i the albums of the list run one after another on one runner, as AlbumListRun says,
/// each as one album is run above.
/// Needs no display and loads no Qt library.
int RunFromCommandLine(int argc, char** argv, const ProgramInfo& program,
                       const JobRunnerFactory& makeJob);

} // namespace ag::cli
