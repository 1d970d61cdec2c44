#include "albumgrab-legacy/cli/CommandLine.h"

#include "albumgrab-legacy/Http10Client.h"
#include "albumgrab-legacy/LegacyAlbumJob.h"
#include "albumgrab-legacy/PageScan.h"
#include "albumgrab-legacy/Program.h"
#include "common/cli/CommandLineDriver.h"
#include "common/cli/InterruptWatch.h"
#include "common/cli/Messages.h"
#include "common/cli/TransferOptions.h"

#include <memory>
#include <string>

namespace legacy {

ag::cli::ProgramInfo CommandLineProgram() {
    ag::cli::ProgramInfo program;
    program.name = kProgramName;
    program.version = kVersion;
    program.windowPackage = kWindowPackage;
    program.albumExample = "http://photohost.example/album.php?id=205177";
    program.hasSkipOption = true;
    program.hasJobsOption = true;
    program.pagesFromSiteBase = true;
    program.readsErrorPages = true;
    program.albumHelp = ag::cli::Tr("Address of the album, such as <site>/album.php?id=<album "
                                    "number>; only the number of its parameter \"id\" is used.");
    program.albumFolder = [](const std::string& album) { return AlbumIdOf(album); };
    program.albumProblem = [example = program.albumExample](const std::string& album) {
        if (!AlbumIdOf(album).empty())
            return std::string();
        return ag::cli::Format(ag::cli::Tr("ALBUM_ADDRESS names no album number: its query "
                                           "needs a parameter \"id\" whose value begins with "
                                           "a digit, such as %s"),
                               example.c_str());
    };
    return program;
}

int RunCommandLine(int argc, char** argv) {
    return ag::cli::RunFromCommandLine(
        argc, argv, CommandLineProgram(),
        [](const ag::cli::Invocation& invocation) -> ag::cli::JobRunner {
            // One component for every album, so that each keeps the options given once.
            auto getter = std::make_shared<Http10Client>();
            getter->SetProxy(invocation.proxy);
            // Ctrl-C, the first press included, ends a wait before a retry at once.
            getter->SetRetries(invocation.retries,
                               [] { return ag::cli::InterruptWatch::Presses() >= 1; });
            ag::cli::ApplyTransferOptions(*getter, invocation);
            return [getter](ag::JobWindow& window, const ag::cli::Invocation& album,
                            ag::RequestObserver& requests) {
                getter->SetObserver(&requests);
                // The window is pumped while a request waits, so Ctrl-C is seen during a
                // request too; from the second press on the pump throws and abandons it.
                getter->SetPump([&window] { window.ProcessMessages(); });
                LegacyAlbumJob job(window, *getter, album.siteBase);
                job.SetWidth(album.jobs);
                return job.Run();
            };
        });
}

} // namespace legacy
