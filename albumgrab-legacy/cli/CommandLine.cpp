#include "albumgrab-legacy/cli/CommandLine.h"

#include "albumgrab-legacy/Http10Client.h"
#include "albumgrab-legacy/LegacyAlbumJob.h"
#include "albumgrab-legacy/Program.h"
#include "common/cli/CommandLineDriver.h"
#include "common/cli/Messages.h"

namespace legacy {

int RunCommandLine(int argc, char** argv) {
    ag::cli::ProgramInfo program;
    program.name = kProgramName;
    program.version = kVersion;
    program.albumExample = "http://photohost.example/album.php?id=205177";
    program.hasSkipOption = true;
    program.pagesFromSiteBase = true;
    program.albumHelp = ag::cli::Tr("Address of the album, such as <site>/album.php?id=<album "
                                    "number>; only the number after \"id=\" is used.");
    return ag::cli::RunFromCommandLine(
        argc, argv, program,
        [](ag::JobWindow& window, const ag::cli::Invocation& invocation,
           ag::RequestObserver& requests) {
            // The component pumps the window while it waits, so Ctrl-C is seen during a
            // request too; from the second press on the pump throws and abandons it.
            Http10Client getter([&window] { window.ProcessMessages(); });
            getter.SetProxy(invocation.proxy);
            getter.SetObserver(&requests);
            // Ctrl-C, the first press included, ends a wait before a retry at once.
            getter.SetRetries(invocation.retries, [&window] { return window.CancelRequested(); });
            return LegacyAlbumJob(window, getter, invocation.siteBase).Run();
        });
}

} // namespace legacy
