#pragma once

#include "common/cli/CommandLineOptions.h"

#include <optional>
#include <string>

namespace ag::cli {

/// The line that warns of a mirror trap before a job starts, or nothing. A user who copied
/// the album address from a mirror of the site, and named no site base (neither --site-base
/// nor ALBUMGRAB_SITE_BASE), would have the photos (and in a program whose pages come from
/// the site base, the pages too) fetched from the built-in site instead of the mirror. The
/// line says where they will be fetched from and how to change it. Nothing when a site base
/// was given, or when the album address names no host or the same host and port as the site
/// base (host letter case ignored, default ports filled in).
std::optional<std::string> SiteBaseHint(const ProgramInfo& program, const Invocation& invocation);

} // namespace ag::cli
