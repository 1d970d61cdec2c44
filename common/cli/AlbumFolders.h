#pragma once

#include "common/cli/AlbumList.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace ag::cli {

/// The folders that the albums of one list get in its FOLDER, so that no two different albums
/// share one, and the albums that repeat one listed before. Every folder it gives is an
/// ag::FolderName; folders are told apart with letter case ignored (StringList::CaselessKey),
/// as a file system may. The same list always gives the same folders.
class AlbumFolders {
public:
    /// `nameOf`: the name an album's address gives its folder (ProgramInfo::albumFolder), empty
    /// for none.
    explicit AlbumFolders(std::function<std::string(const std::string& address)> nameOf);

    /// Where an album goes.
    struct Place {
        enum class Kind {
            Folder, ///< into `folder`
            Repeat, ///< nowhere: its address is that of album `other`, which comes first
            Unnamed ///< nowhere: neither its line nor its address names a folder
        };
        Kind kind = Kind::Unnamed;
        std::string folder; ///< with Folder: the folder's name in FOLDER
        /// With Folder: the folder that the album would have had, when album `other` holds it;
        /// else empty.
        std::string wanted;
        std::int64_t other = 0;
    };

    /// Where album `number` (from 1, in the list's order) of `entry` goes. A folder is the one
    /// the entry names, else the one its address gives; when an album before holds it, that
    /// followed by "@" and the address's host in lower case (and "_" and its port when the
    /// address names one), and when that is held too, followed by "-2", "-3" and so on, each
    /// name cut so that what follows it fits. Every album of a folder or unnamed is remembered
    /// for the repeats that follow.
    Place Take(std::int64_t number, const AlbumListEntry& entry);

    /// True when an album of `address` was taken (SameAlbumKey).
    bool WasTaken(const std::string& address) const;

    /// What two addresses of the same album have in common: the address without the blanks
    /// around it, with its scheme and host in lower case and a port that is the scheme's
    /// default dropped; the text without the blanks when it is no address.
    static std::string SameAlbumKey(const std::string& address);

private:
    /// `name` when no album holds it, else with the host of `address`, else with a counter.
    std::string FreeFolder(const std::string& name, const std::string& address);
    bool Held(const std::string& name) const;

    std::function<std::string(const std::string&)> nameOf_;
    /// SameAlbumKey -> the album that came first with it.
    std::unordered_map<std::string, std::int64_t> albums_;
    /// The caseless key of each folder given -> the album that holds it.
    std::unordered_map<std::string, std::int64_t> folders_;
    /// The caseless key of a name that needed a counter -> the first counter not tried yet.
    std::unordered_map<std::string, std::int64_t> counters_;
};

} // namespace ag::cli
