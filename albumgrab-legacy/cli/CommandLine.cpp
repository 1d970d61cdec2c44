#include "albumgrab-legacy/cli/CommandLine.h"

#include "albumgrab-legacy/Http10Client.h"
#include "albumgrab-legacy/LegacyAlbumJob.h"
#include "albumgrab-legacy/PageScan.h"
#include "albumgrab-legacy/Program.h"
#include "common/cli/Messages.h"
#include "common/cli/TransferOptions.h"

#include <memory>
#include <string>

namespace legacy {

namespace {

ag::cli::JobRunner MakeJob(const ag::cli::Invocation& invocation) {
    // One component for every album, so that each keeps the options given once.
    auto getter = std::make_shared<Http10Client>();
    ag::cli::ApplyTransferOptions(*getter, invocation);
    return [getter](ag::JobWindow& window, const ag::cli::Invocation& album,
                    ag::RequestObserver& requests) {
        getter->SetObserver(&requests);
        // The window is pumped while a request waits, so Ctrl-C is seen during a
        // request too; from the second press on the pump throws and abandons it.
        getter->SetPump([&window] { window.ProcessMessages(); });
        LegacyAlbumJob job(window, *getter, album.siteBase);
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
    program.commandLine.pagesFromSiteBase = true;
    program.commandLine.readsErrorPages = true;
    program.commandLine.albumFolder = [](const std::string& album) { return AlbumIdOf(album); };
    program.albumHelp = ag::cli::TrMark("Address of the album, such as <site>/album.php?id=<album "
                                        "number>; only the number of its parameter \"id\" is "
                                        "used.");
    program.commandLine.albumProblem =
        [example = program.commandLine.albumExample](const std::string& album) {
            if (!AlbumIdOf(album).empty())
                return std::string();
            return ag::cli::Format(ag::cli::Tr("ALBUM_ADDRESS names no album number: its query "
                                               "needs a parameter \"id\" whose value begins with "
                                               "a digit, such as %s"),
                                   example.c_str());
        };
    program.desktopFileName = "io.github.albumgrab.albumgrab_legacy";
    program.makeJob = &MakeJob;
    return program;
}

} // namespace legacy
