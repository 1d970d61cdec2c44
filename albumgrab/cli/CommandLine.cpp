/*
 * Gathers what the shared command line and the window start-up need to know of albumgrab into one
 * value, with the client and the page layout given as factories.
 */
#include "albumgrab/cli/CommandLine.h"

#include "albumgrab/AlbumFolderName.h"
#include "albumgrab/HttpClient.h"
#include "albumgrab/Program.h"
#include "albumgrab/RegexLayout.h"
#include "common/cli/Messages.h"

#include <memory>

namespace albumgrab {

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
    // Neither factory captures anything, so a copy still works once the description is gone, as
    // when the main window takes makeLayout from a temporary.
    program.makeClient = [] { return std::make_unique<HttpClient>(); };
    program.makeLayout = [](const ag::JobInputs& inputs) {
        return std::make_unique<RegexLayout>(inputs);
    };
    return program;
}

} // namespace albumgrab
