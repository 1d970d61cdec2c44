#include "albumgrab/cli/CommandLine.h"

#include "albumgrab/AlbumFolderName.h"
#include "albumgrab/AlbumJob.h"
#include "albumgrab/HttpClient.h"
#include "albumgrab/PatternMatcher.h"
#include "albumgrab/Program.h"
#include "common/cli/AlbumJobRunner.h"
#include "common/cli/Messages.h"

namespace albumgrab {

namespace {

/// The second Ctrl-C (or SIGTERM, SIGHUP) stops a request and a pattern scan at once, through
/// the window (AlbumJob::Run); the photo under way is then not stored.
ag::cli::JobRunner MakeJob(const ag::cli::Invocation& invocation) {
    PrepareMatcher();
    return ag::cli::AlbumJobRunner<HttpClient, AlbumJob>(invocation);
}

} // namespace

ag::cli::ProgramDescription Description() {
    ag::cli::ProgramDescription program =
        ag::cli::DescriptionOf(kProgramName, kVersion, kWindowPackage, ExampleAlbum(kExampleSite));
    program.commandLine.hasSkipOption = true;
    program.commandLine.hasJobsOption = true;
    program.commandLine.albumFolder = &AlbumFolderName;
    program.albumHelp = ag::cli::TrMark("Address of the album's first page, such as "
                                        "<site>/users/<login>/<album number>/ (used as typed).");
    program.title = kTitle;
    program.desktopFileName = "io.github.albumgrab.albumgrab";
    program.makeJob = &MakeJob;
    return program;
}

} // namespace albumgrab
