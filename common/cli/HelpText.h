#pragma once

#include "common/cli/CommandLineOptions.h"

#include <string>

namespace ag::cli {

/// What --help prints for `program`, in the user's language (Tr): the usage lines, what the
/// program does, the options of its table (OptionsOf) each beside its help text, the
/// arguments, the environment, the limits, Ctrl-C and the exit statuses; lines within
/// kHelpWidth columns, as the standard streams show them.
std::string HelpText(const ProgramInfo& program);

} // namespace ag::cli
