#include "albumgrab/cli/CommandLine.h"

#include "albumgrab/AlbumFolderName.h"
#include "albumgrab/AlbumJob.h"
#include "albumgrab/HttpClient.h"
#include "albumgrab/PatternMatcher.h"
#include "albumgrab/Program.h"
#include "common/cli/CommandLineDriver.h"
#include "common/cli/InterruptWatch.h"
#include "common/cli/Messages.h"
#include "common/cli/TransferOptions.h"

#include <memory>

namespace albumgrab {

ag::cli::ProgramInfo CommandLineProgram() {
    ag::cli::ProgramInfo program;
    program.name = kProgramName;
    program.version = kVersion;
    program.windowPackage = kWindowPackage;
    program.albumExample = "http://photohost.example/users/vasya/123456/";
    program.hasSkipOption = true;
    program.hasJobsOption = true;
    program.albumHelp = ag::cli::Tr("Address of the album's first page, such as "
                                    "<site>/users/<login>/<album number>/ (used as typed).");
    program.albumFolder = &AlbumFolderName;
    return program;
}

int RunCommandLine(int argc, char** argv) {
    return ag::cli::RunFromCommandLine(
        argc, argv, CommandLineProgram(),
        [](const ag::cli::Invocation& invocation) -> ag::cli::JobRunner {
            PrepareMatcher();
            // One client for every album, so that its connections serve them all. The second
            // Ctrl-C (or SIGTERM, SIGHUP) stops a request and a pattern scan at once, through
            // the window (AlbumJob::Run); the photo under way is then not stored.
            auto getter = std::make_shared<HttpClient>();
            getter->SetProxy(invocation.proxy);
            // Ctrl-C, the first press included, ends a wait before a retry at once.
            getter->SetRetries(invocation.retries,
                               [] { return ag::cli::InterruptWatch::Presses() >= 1; });
            ag::cli::ApplyTransferOptions(*getter, invocation);
            return [getter](ag::JobWindow& window, const ag::cli::Invocation& album,
                            ag::RequestObserver& requests) {
                getter->SetObserver(&requests);
                // The window draws its live line again, now and then, while a request waits.
                getter->SetPump([&window] { window.ProcessMessages(); });
                AlbumJob job(window, *getter, album.siteBase);
                job.SetWidth(album.jobs);
                return job.Run();
            };
        });
}

} // namespace albumgrab
