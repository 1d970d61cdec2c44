#pragma once

#include "common/cli/AlbumFolders.h"
#include "common/cli/AlbumList.h"
#include "common/cli/CommandLineOptions.h"
#include "common/cli/ErrorFile.h"
#include "common/cli/TextOutput.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace ag::cli {

/// The run of a list of albums (-i): its albums one after another, each into the folder that
/// AlbumFolders gives it in FOLDER, and the list's account.
///
/// Before each album a line names it (texts::AlbumHeading) on `out`. An album that repeats one
/// before is not run (texts::AlbumRepeated on `out`); an album whose folder another album holds
/// says where it goes instead (texts::AlbumFolderTaken on `out`); an album that names no folder
/// fails alone (texts::AlbumFolderUnnamed on `err`). After the last, or after a stop, the
/// account (texts::AlbumTally) on `out`: the albums done, with lost photos, failed, stopped
/// and not run (repeats and the rest after a stop). After a stop the albums of the rest that
/// no album before them repeats are named on `err`, one a line ("ADDRESS" or "ADDRESS<TAB>FOLDER"
/// as the list has it, the address without its password) after texts::kAlbumsNotRun. A list
/// file that cannot be read again as it was ends the run with texts::AlbumListUnread on `err`.
class AlbumListRun {
public:
    /// How the run of one album ended: its exit status and, for any but 0, why (one text, in
    /// the user's language). A bare status converts to one without a reason.
    struct AlbumEnd {
        AlbumEnd(int exitStatus, std::string why = {}) // NOLINT(google-explicit-constructor)
            : status(exitStatus), reason(std::move(why)) {}
        int status;
        std::string reason;
    };
    /// Runs the album of `album` (its address and folder; no list) as the command line runs a
    /// single album, and gives how it ended.
    using AlbumRunner = std::function<AlbumEnd(const Invocation& album)>;
    /// The exit status of a stop that has come (Ctrl-C, SIGTERM, SIGHUP, an archive that
    /// failed), else 0.
    using StopCheck = std::function<int()>;

    /// `invocation` holds the list (Invocation::albumList) and outlives the run, as do the
    /// outputs.
    AlbumListRun(const Invocation& invocation, const ProgramInfo& program, AlbumRunner runAlbum,
                 StopCheck stopStatus, TextOutput& out, TextOutput& err);

    /// Runs the list and gives its exit status: a stop's own status after a stop (the album
    /// under way ended as stopped, or a stop came between two albums); else 1 when an album
    /// failed (3 counts so) or the list could not be read again, 4 when one lost photos, 0
    /// otherwise.
    int Run();

    /// Appends to `file` (none: nothing is written; it outlives the run) each album that ended
    /// with an exit status other than 0, an album that names no folder included, and after a
    /// stop each album of the rest that no album before repeats, with the folder in FOLDER
    /// that it used or would have used (AppendAlbum); repeats are not written.
    void WriteErrorsTo(ErrorFile* file) { errors_ = file; }

private:
    /// Runs album `number` of `entry`; false when it stopped (its status in `stopStatus`).
    bool RunOne(std::int64_t number, const AlbumListEntry& entry, int& stopStatus);
    /// Names the albums of the rest of the list after the stop that gave `stopStatus`, the
    /// first of them album `number`.
    void NameTheRest(std::int64_t number, int stopStatus);
    /// Appends album `entry` (into `folder`) to the error file, when there is one.
    void Record(const AlbumListEntry& entry, const std::string& folder, const AlbumEnd& end);
    /// Says that the list cannot be read on from `failure` on.
    void TellUnread(const AlbumList::ReadFailure& failure);

    const Invocation& invocation_;
    AlbumList& list_;
    AlbumFolders folders_;
    AlbumRunner runAlbum_;
    StopCheck stopStatus_;
    ErrorFile* errors_ = nullptr;
    TextOutput& out_;
    TextOutput& err_;
    Invocation one_;
    std::int64_t done_ = 0, lost_ = 0, failed_ = 0, stopped_ = 0, repeats_ = 0;
};

} // namespace ag::cli
