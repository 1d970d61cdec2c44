#include "common/cli/ProgramDescription.h"

#include "common/cli/Messages.h"

namespace ag::cli {

ProgramInfo CommandLineInfo(const ProgramDescription& program) {
    ProgramInfo info = program.commandLine;
    info.albumHelp = Tr(program.albumHelp);
    return info;
}

} // namespace ag::cli
