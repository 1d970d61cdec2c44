#pragma once

#include "common/archive/ArchiveError.h"
#include "common/archive/DownloadArchive.h"
#include "common/archive/OpenDownloadArchive.h"

#include <memory>
#include <string>

namespace ag::cli {

/// The message of `failure` in the user's language (Tr), naming the archive with its control
/// characters escaped (TerminalText):
///   NotAnArchive  "'<name>' is not a download archive; it was left as it is"
///   Corrupt       "the download archive '<name>' is damaged (<detail>); it was left as it is"
///   IsAFolder     "the download archive '<name>' is a folder"
///   CannotOpen    "cannot open the download archive '<name>' for writing: <detail>"
///   Busy          "the download archive '<name>' is held by another process for more than <n> s"
///   Failed        "the download archive '<name>' failed: <detail>"
///   Unsupported   "the download archive '<name>' cannot be opened: <detail>"
std::string ArchiveMessage(const archive::EArchiveError& failure);

/// The archive that --download-archive names (archive::OpenDownloadArchive), opened before any
/// request, for a command line: it waits as `options` say (a database server's time limits,
/// from --connect-timeout and --timeout, and its waiter: ClientSocketWaiter), for another
/// process up to limits::kArchiveWait, and ends every wait at the first Ctrl-C
/// (InterruptWatch::Presses; a database query under way is cancelled), and every failure it throws,
/// opening included, is an ag::Exception whose message is ArchiveMessage's (EInterrupted stays
/// as it is). For a `listing`, which writes nothing, an archive file that does not exist yet is
/// not made: nullptr, no photo being known.
std::unique_ptr<archive::DownloadArchive>
OpenCommandLineArchive(const std::string& text, bool listing, archive::ArchiveOptions options = {});

/// True once a look-up or a record of `archive` (one that OpenCommandLineArchive gave; false for
/// any other, null included) has failed: an -i list then runs no further album. A failure that
/// leaves records unsure (a record's, or one of the records in flight at a look-up or a flush)
/// also names the photos' files, which stay in their folder unrecorded.
bool ArchiveFailed(const archive::DownloadArchive* archive);

} // namespace ag::cli
