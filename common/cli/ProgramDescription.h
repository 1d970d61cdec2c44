#pragma once

#include "common/cli/CommandLineOptions.h"
#include "common/core/JobInputs.h"
#include "common/core/PageLayout.h"

#include <functional>
#include <memory>
#include <string>

namespace ag {
class SiteClient;
} // namespace ag

namespace ag::cli {

/// Everything that tells one program from the other to the routines that run it: the command
/// line (RunProgram) and the window's start-up (ag::RunWindows). Needs no widget, so that both
/// front ends take it from the same place.
struct ProgramDescription {
    /// What the command line parses by, but for its albumHelp, which CommandLineInfo fills.
    ProgramInfo commandLine;
    /// What ALBUM_ADDRESS is, for the help text: English, marked with TrMark, translated by
    /// CommandLineInfo once the messages are set up.
    const char* albumHelp = "";
    /// The window's application title (the task-bar text and the caption of the error box);
    /// empty for none set, which leaves the default title of the running executable.
    std::string title;
    /// The application id that the window gives the desktop ("io.github.albumgrab.albumgrab"),
    /// the name of the program's .desktop file without its ".desktop".
    std::string desktopFileName;
    /// Makes the program's HTTP client, on its wire, with the options every client starts
    /// with; the command line makes one for all the albums of an invocation.
    std::function<std::unique_ptr<SiteClient>()> makeClient;
    /// Makes the program's page layout for one job that reads `inputs`, which outlive it.
    std::function<std::unique_ptr<PageLayout>(const JobInputs& inputs)> makeLayout;
};

/// A program's description with what every program has: its name, version, the package of its
/// window, and the album address its help shows as an example; the rest as a ProgramInfo and a
/// ProgramDescription leave it.
ProgramDescription DescriptionOf(std::string name, std::string version, std::string windowPackage,
                                 std::string albumExample);

/// What the command line of `program` parses by, its album help in the user's language.
ProgramInfo CommandLineInfo(const ProgramDescription& program);

} // namespace ag::cli
