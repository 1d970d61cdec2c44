#pragma once

#include "common/cli/ConfigReader.h"
#include "common/cli/OptionTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ag::cli {

/// A word of the command line that a setting of a config file stands for, and the setting's
/// line.
struct ConfigWord {
    std::string word; ///< "--name" or "--name=value"
    std::int64_t line = 0;
    bool operator==(const ConfigWord&) const = default;
};

/// The words that a config file's settings stand for, to be placed before the command line's
/// own arguments, so that the command line wins; or why a setting cannot stand.
struct ConfigArguments {
    std::vector<ConfigWord> words; ///< in file order
    /// Empty unless a setting is bad: why, in the user's language (Tr), with no file or line.
    std::string problem;
    std::int64_t problemLine = 0; ///< the bad setting's line
};

/// The words of `entries` for a program that takes `options` (OptionsOf): each name must be
/// the whole long name of an option that may stand in a config file (OptionRow::inConfig), or
/// "no-" and that of one with a "--no-" form (HasNoForm), never shortened and without dashes;
/// an option that takes a value needs one, any other may have none. A name or value shown in a
/// problem has its passwords hidden and is escaped as TerminalText does.
ConfigArguments ConfigArgumentsOf(const std::vector<OptionRow>& options,
                                  const std::vector<ConfigEntry>& entries);

/// The config file that `program` ("albumgrab") reads when the command line names none:
/// "$XDG_CONFIG_HOME/<program>/config", or "<home>/.config/<program>/config" when
/// XDG_CONFIG_HOME is unset, empty or a relative path (as the XDG base directory rules have
/// it), the home folder being HOME, else the user's entry in the password database. Nothing
/// when neither gives a home folder.
std::optional<std::string> DefaultConfigPath(const std::string& program);

/// `problem` of the config file at `path` as a usage problem in the user's language (Tr):
/// "PATH:LINE: why", or for a file that cannot be opened "cannot read the config file ...".
std::string ConfigProblemText(const std::string& path, const ConfigProblem& problem);

/// A usage problem `problem` placed at line `line` of the config file at `path`: "PATH:LINE: ".
std::string AtConfigLine(const std::string& path, std::int64_t line, const std::string& problem);

} // namespace ag::cli
