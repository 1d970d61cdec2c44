#pragma once

#include "tests/faults/FaultScene.h"

#include <QProcess>
#include <QStringList>

#include <string>

namespace faults {

/// The path of `program`'s executable in this build; empty when it is not built.
std::string ExecutableOf(Program program);

/// Starts a job of `program`'s command line (without waiting) that downloads the album of
/// the site at `base` into `destination`, `options` given before the album address: the site's
/// base is given in ALBUMGRAB_SITE_BASE and no display is named, the rest of the environment is
/// this process's.
void StartJob(QProcess& process, Program program, const std::string& base,
              const std::string& destination, const QStringList& options = {});

} // namespace faults
