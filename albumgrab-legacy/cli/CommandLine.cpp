#include "albumgrab-legacy/cli/CommandLine.h"

#include "albumgrab-legacy/Http10Client.h"
#include "albumgrab-legacy/LegacyAlbumJob.h"
#include "albumgrab-legacy/PageScan.h"
#include "albumgrab-legacy/Program.h"
#include "common/cli/AlbumJobRunner.h"
#include "common/cli/Messages.h"

#include <string>

namespace legacy {

namespace {

ag::cli::JobRunner MakeJob(const ag::cli::Invocation& invocation) {
    return ag::cli::AlbumJobRunner<Http10Client, LegacyAlbumJob>(invocation);
}

} // namespace

ag::cli::ProgramDescription Description() {
    ag::cli::ProgramDescription program =
        ag::cli::DescriptionOf(kProgramName, kVersion, kWindowPackage, ExampleAlbum(kExampleSite));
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
