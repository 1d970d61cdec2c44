/*
 * Fills in a program's description and derives from it the ProgramInfo that the command line
 * parses by.
 */
#include "common/cli/ProgramDescription.h"

#include "common/cli/Messages.h"

#include <utility>

namespace ag::cli {

ProgramDescription DescriptionOf(std::string name, std::string version, std::string windowPackage,
                                 std::string albumExample) {
    ProgramDescription program;
    program.commandLine.name = std::move(name);
    program.commandLine.version = std::move(version);
    program.commandLine.windowPackage = std::move(windowPackage);
    program.commandLine.albumExample = std::move(albumExample);
    return program;
}

ProgramInfo CommandLineInfo(const ProgramDescription& program) {
    ProgramInfo info = program.commandLine;
    // Set on the copy, so `program` keeps its English text; Tr needs the messages set up by now.
    info.albumHelp = Tr(program.albumHelp);
    return info;
}

} // namespace ag::cli
