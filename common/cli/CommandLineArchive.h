#pragma once

#include "common/archive/ArchiveError.h"
#include "common/archive/DownloadArchive.h"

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
/// request, for a command line: it waits for another process up to limits::kArchiveWait and
/// ends the wait at the first Ctrl-C (InterruptWatch::Presses), and every failure it throws,
/// opening included, is an ag::Exception whose message is ArchiveMessage's (EInterrupted stays
/// as it is). For a `listing`, which writes nothing, an archive file that does not exist yet is
/// not made: nullptr, no photo being known.
std::unique_ptr<archive::DownloadArchive> OpenCommandLineArchive(const std::string& text,
                                                                 bool listing);

} // namespace ag::cli
