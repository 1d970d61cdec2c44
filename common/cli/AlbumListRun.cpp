#include "common/cli/AlbumListRun.h"

#include "common/cli/ExitStatus.h"
#include "common/cli/TerminalText.h"
#include "common/core/AddressPassword.h"
#include "common/core/JobTexts.h"

#include <cstring>
#include <utility>

namespace ag::cli {

namespace {

/// `name` as a folder in `folder`.
std::string FolderIn(const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

} // namespace

AlbumListRun::AlbumListRun(const Invocation& invocation, const ProgramInfo& program,
                           AlbumRunner runAlbum, StopCheck stopStatus, TextOutput& out,
                           TextOutput& err)
    : invocation_(invocation), list_(*invocation.albumList), folders_(program.albumFolder),
      runAlbum_(std::move(runAlbum)), stopStatus_(std::move(stopStatus)), out_(out), err_(err),
      one_(invocation) {
    one_.inputFile.reset();
    one_.albumList.reset();
}

int AlbumListRun::Run() {
    const std::int64_t count = list_.Count();
    std::int64_t taken = 0;
    int stopStatus = 0;
    bool unread = false;
    try {
        // A stop that came as an album ended still stops the list before the next one.
        while ((stopStatus = stopStatus_()) == 0) {
            const std::optional<AlbumListEntry> entry = list_.Next();
            if (!entry)
                break;
            ++taken;
            out_.Line(TerminalText(texts::AlbumHeading(taken, count, entry->address)));
            if (!RunOne(taken, *entry, stopStatus))
                break;
        }
    } catch (const AlbumList::ReadFailure& failure) {
        TellUnread(failure);
        unread = true;
    }
    out_.Line(texts::AlbumTally(count, done_, lost_, failed_, stopped_, count - taken + repeats_));
    if (stopStatus != 0) {
        if (!unread)
            NameTheRest(taken + 1, stopStatus);
        return stopStatus;
    }
    return failed_ > 0 || unread ? kExitFailure : lost_ > 0 ? kExitSomeFailed : kExitDone;
}

bool AlbumListRun::RunOne(std::int64_t number, const AlbumListEntry& entry, int& stopStatus) {
    const AlbumFolders::Place place = folders_.Take(number, entry);
    switch (place.kind) {
    case AlbumFolders::Place::Kind::Repeat:
        out_.Line(texts::AlbumRepeated(place.other));
        ++repeats_;
        return true;
    case AlbumFolders::Place::Kind::Unnamed:
        err_.Line(TerminalText(texts::AlbumFolderUnnamed(entry.address)));
        Record(entry, "", {kExitFailure, texts::AlbumFolderUnnamed(entry.address)});
        ++failed_;
        return true;
    case AlbumFolders::Place::Kind::Folder:
        break;
    }
    if (!place.wanted.empty())
        out_.Line(TerminalText(texts::AlbumFolderTaken(place.wanted, place.other, place.folder)));
    one_.album = entry.address;
    one_.folder = FolderIn(invocation_.folder, place.folder);
    const AlbumEnd end = runAlbum_(one_);
    if (end.status != kExitDone)
        Record(entry, place.folder, end);
    switch (const int status = end.status) {
    case kExitDone:
        ++done_;
        return true;
    case kExitSomeFailed:
        ++lost_;
        return true;
    case kExitFailure:
    case kExitEmptyAlbum:
        ++failed_;
        return true;
    default: // stopped: the rest of the list is not run
        ++stopped_;
        stopStatus = status;
        return false;
    }
}

void AlbumListRun::NameTheRest(std::int64_t number, int stopStatus) {
    bool told = false;
    try {
        for (; const std::optional<AlbumListEntry> entry = list_.Next(); ++number) {
            if (folders_.WasTaken(entry->address))
                continue;
            // Taken as a run would have taken it, so that a repeat of it is not named again and
            // the albums after it get the folders that a run would have given them.
            const AlbumFolders::Place place = folders_.Take(number, *entry);
            Record(*entry, place.folder, {stopStatus, NotRunReason()});
            if (!told)
                err_.Write(std::string(texts::kAlbumsNotRun) + '\n');
            told = true;
            err_.Write(TerminalText(WithoutPassword(entry->address)) +
                       (entry->folder.empty() ? "" : "\t" + TerminalText(entry->folder)) + '\n');
        }
    } catch (const AlbumList::ReadFailure& failure) {
        TellUnread(failure);
    }
    err_.Flush();
}

void AlbumListRun::Record(const AlbumListEntry& entry, const std::string& folder,
                          const AlbumEnd& end) {
    if (errors_)
        AppendAlbum(*errors_, end.status, end.reason, entry.address, folder, err_);
}

void AlbumListRun::TellUnread(const AlbumList::ReadFailure& failure) {
    const AlbumListProblem& problem = failure.Problem();
    const std::string reason =
        problem.error != 0 ? std::string(std::strerror(problem.error))
                           : texts::LineTooLong(kMaxListLineBytes, WithoutPasswords(problem.start));
    err_.Line(TerminalText(
        texts::AlbumListUnread(invocation_.inputFile.value_or(""), problem.line, reason)));
}

} // namespace ag::cli
