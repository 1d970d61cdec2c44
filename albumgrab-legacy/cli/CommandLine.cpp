/*
 * Builds the one description from which both the command line and the window are run. Plain
 * settings are filled in directly; the rest are callbacks, so a client or a layout is made only
 * when its callback is called.
 */
#include "albumgrab-legacy/cli/CommandLine.h"

#include "albumgrab-legacy/Http10Client.h"
#include "albumgrab-legacy/LineLayout.h"
#include "albumgrab-legacy/PageScan.h"
#include "albumgrab-legacy/Program.h"
#include "common/cli/Messages.h"

#include <memory>
#include <string>

namespace legacy {

ag::cli::ProgramDescription Description() {
    ag::cli::ProgramDescription program =
        ag::cli::DescriptionOf(kProgramName, kVersion, kWindowPackage, ExampleAlbum(kExampleSite));
    program.commandLine.hasSkipOption = true;
    program.commandLine.hasJobsOption = true;
    program.commandLine.pagesFromSiteBase = true;
    program.commandLine.readsErrorPages = true;
    // The same AlbumIdOf decides below whether an address is accepted, so an accepted address has
    // a non-empty folder name.
    program.commandLine.albumFolder = [](const std::string& album) { return AlbumIdOf(album); };
    program.albumHelp = ag::cli::TrMark("Address of the album, such as <site>/album.php?id=<album "
                                        "number>; only the number of its parameter \"id\" is "
                                        "used.");
    // The example is captured by value because `program` is a local that is gone once this
    // function has returned, while the callback lives on.
    program.commandLine.albumProblem =
        [example = program.commandLine.albumExample](const std::string& album) {
            // An empty text means that the address is usable.
            if (!AlbumIdOf(album).empty())
                return std::string();
            return ag::cli::Format(ag::cli::Tr("ALBUM_ADDRESS names no album number: its query "
                                               "needs a parameter \"id\" whose value begins with "
                                               "a digit, such as %s"),
                                   example.c_str());
        };
    program.desktopFileName = "io.github.albumgrab.albumgrab_legacy";
    program.makeClient = [] { return std::make_unique<Http10Client>(); };
    program.makeLayout = [](const ag::JobInputs&) { return std::make_unique<LineLayout>(); };
    return program;
}

} // namespace legacy
