#pragma once

// What the tests of the command line's parse share: the two kinds of program (with and without
// the skip and jobs options) and the parse of arguments as one of them.

#include "common/cli/CommandLineOptions.h"

#include <string>
#include <vector>

namespace ag::cli::test {

inline ProgramInfo Program(bool skipOption) {
    ProgramInfo program;
    program.name = skipOption ? "albumgrab" : "albumgrab-legacy";
    program.version = skipOption ? "0.45" : "0.2";
    program.albumExample = "http://example.org/users/u/1/";
    program.hasSkipOption = skipOption;
    program.hasJobsOption = skipOption;
    program.albumHelp = "the album";
    return program;
}

/// Parses `arguments` (those after the program's name) as the program with or without the
/// skip and jobs options does.
inline ParsedCommandLine ParseAs(bool skipOption, std::vector<std::string> arguments) {
    const ProgramInfo program = Program(skipOption);
    arguments.insert(arguments.begin(), program.name);
    return ParseCommandLine(program, arguments);
}

inline const std::string kAlbum = "http://h/users/u/1/";
inline const std::string kFolder = "Фото/альбом";

} // namespace ag::cli::test
