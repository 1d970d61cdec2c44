#pragma once

#include <string>

namespace ag::cli {

/// `relativePath` resolved against the folder of the running executable, which is read from
/// /proc/self/exe: how a command line finds the files that its package installs beside it in
/// fixed places (the window program, the message catalogs), in the build tree as under any
/// install prefix. Empty when the running executable cannot be found.
std::string PathFromOwnFolder(const std::string& relativePath);

} // namespace ag::cli
