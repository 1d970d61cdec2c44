#include "albumgrab-legacy/cli/CommandLine.h"

#include "albumgrab-legacy/Http10Client.h"
#include "albumgrab-legacy/LegacyAlbumJob.h"
#include "albumgrab-legacy/PageScan.h"
#include "albumgrab-legacy/Program.h"
#include "common/cli/CommandLineDriver.h"
#include "common/cli/Messages.h"

#include <memory>
#include <string>

namespace legacy {

int RunCommandLine(int argc, char** argv) {
    ag::cli::ProgramInfo program;
    program.name = kProgramName;
    program.version = kVersion;
    program.albumExample = "http://photohost.example/album.php?id=205177";
    program.hasSkipOption = true;
    program.hasJobsOption = true;
    program.pagesFromSiteBase = true;
    program.albumHelp = ag::cli::Tr("Address of the album, such as <site>/album.php?id=<album "
                                    "number>; only the number after \"id=\" is used.");
    program.albumFolder = [](const std::string& album) { return AlbumIdOf(album); };
    return ag::cli::RunFromCommandLine(
        argc, argv, program, [](const ag::cli::Invocation& invocation) -> ag::cli::JobRunner {
            // One component for every album; it pumps the window of the album under way while
            // it waits, so Ctrl-C is seen during a request too; from the second press on the
            // pump throws and abandons it.
            auto window = std::make_shared<ag::JobWindow*>(nullptr);
            auto getter =
                std::make_shared<Http10Client>([window] { (*window)->ProcessMessages(); });
            getter->SetProxy(invocation.proxy);
            // Ctrl-C, the first press included, ends a wait before a retry at once.
            getter->SetRetries(invocation.retries,
                               [window] { return (*window)->CancelRequested(); });
            return [window, getter](ag::JobWindow& albumWindow, const ag::cli::Invocation& album,
                                    ag::RequestObserver& requests) {
                *window = &albumWindow;
                getter->SetObserver(&requests);
                LegacyAlbumJob job(albumWindow, *getter, album.siteBase);
                job.SetParallelRequests(album.jobs);
                return job.Run();
            };
        });
}

} // namespace legacy
