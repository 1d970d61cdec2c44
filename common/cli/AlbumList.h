#pragma once

#include "common/cli/BoundedLineReader.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace ag::cli {

/// One album of a list: a line "ADDRESS" or "ADDRESS<TAB>FOLDER" (at its first tab), with the
/// blanks around the line and around each part dropped.
struct AlbumListEntry {
    std::string address;
    std::string folder;    ///< the folder the line names; empty when it names none
    std::int64_t line = 0; ///< the entry's line in the list, from 1
};

/// Why a list cannot be read.
struct AlbumListProblem {
    /// The line too long (a line of more than kMaxListLineBytes), or 0 when the list cannot be
    /// read at all.
    std::int64_t line = 0;
    /// With line 0, or for a list read again that fails at `line`: the system's error number;
    /// 0 for a line too long.
    int error = 0;
    std::string start; ///< the first kMaxListLineBytes bytes of a line too long
};

/// The list of albums that -i names: one entry a line, blank lines and lines that start with
/// "#" (after blanks) left out, a UTF-8 byte order mark at its start passed over. A regular file
/// is read through once when it is opened, line by line, to count its entries and to find the
/// first line that is too long, and read again as Next asks for its entries, so that the memory
/// it takes does not grow with its size. Standard input ("-"), a pipe or a device is read
/// through once when it is opened, and its entries are kept.
class AlbumList {
public:
    /// Thrown by Next when a regular file cannot be read again, or has a line too long that it
    /// did not have when it was opened.
    class ReadFailure : public std::runtime_error {
    public:
        explicit ReadFailure(AlbumListProblem problem);
        const AlbumListProblem& Problem() const { return problem_; }

    private:
        AlbumListProblem problem_;
    };

    /// The list at `path` ("-": standard input), read through once, or why it cannot be read:
    /// its first line too long, or a file that cannot be opened or read. Throws std::bad_alloc.
    static std::variant<std::unique_ptr<AlbumList>, AlbumListProblem> Open(const std::string& path);
    ~AlbumList();
    AlbumList(const AlbumList&) = delete;
    AlbumList& operator=(const AlbumList&) = delete;

    /// The entries that Open found.
    std::int64_t Count() const { return count_; }

    /// The next entry, in order from the first, or nothing after the last (after Count()
    /// entries at most). Throws ReadFailure for a regular file that cannot be read again as it
    /// was read.
    std::optional<AlbumListEntry> Next();

private:
    AlbumList() = default;

    /// The open regular file, read again by Next; -1 for a list whose entries are kept.
    int fd_ = -1;
    std::unique_ptr<BoundedLineReader> reader_;
    std::vector<AlbumListEntry> kept_;
    std::int64_t count_ = 0;
    std::int64_t given_ = 0; ///< entries that Next gave
};

} // namespace ag::cli
