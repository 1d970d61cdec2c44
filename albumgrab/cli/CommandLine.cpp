#include "albumgrab/cli/CommandLine.h"

#include "albumgrab/AlbumFolderName.h"
#include "albumgrab/AlbumJob.h"
#include "albumgrab/HttpClient.h"
#include "albumgrab/PatternMatcher.h"
#include "albumgrab/Program.h"
#include "common/cli/Messages.h"
#include "common/cli/TransferOptions.h"

#include <memory>

namespace albumgrab {

namespace {

ag::cli::JobRunner MakeJob(const ag::cli::Invocation& invocation) {
    PrepareMatcher();
    // One client for every album, so that its connections serve them all. The second Ctrl-C
    // (or SIGTERM, SIGHUP) stops a request and a pattern scan at once, through the window
    // (AlbumJob::Run); the photo under way is then not stored.
    auto getter = std::make_shared<HttpClient>();
    ag::cli::ApplyTransferOptions(*getter, invocation);
    return [getter](ag::JobWindow& window, const ag::cli::Invocation& album,
                    ag::RequestObserver& requests) {
        getter->SetObserver(&requests);
        // The window draws its live line again, now and then, while a request waits.
        getter->SetPump([&window] { window.ProcessMessages(); });
        AlbumJob job(window, *getter, album.siteBase);
        job.SetWidth(album.width);
        return job.Run();
    };
}

} // namespace

ag::cli::ProgramDescription Description() {
    ag::cli::ProgramDescription program;
    program.commandLine.name = kProgramName;
    program.commandLine.version = kVersion;
    program.commandLine.windowPackage = kWindowPackage;
    program.commandLine.albumExample = ExampleAlbum(kExampleSite);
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
