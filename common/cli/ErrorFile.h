#pragma once

#include "common/cli/TextOutput.h"

#include <chrono>
#include <string>

namespace ag::cli {

/// One album for the error file: an album whose run did not end with exit status 0, or one of a
/// list that was not run after a stop.
struct ErrorFileRecord {
    std::chrono::system_clock::time_point time;
    int exitStatus = 0;
    /// Why, in the user's language; it may span lines and hold text from the network.
    std::string reason;
    /// The album's address as the user typed it, password included.
    std::string address;
    /// The folder the album used or would have used, as a line of a list (-i) names it (an
    /// ag::FolderName); empty for none.
    std::string folder;
};

/// The bytes of `record` in the error file, two lines, each ending in "\n":
///   "# 2027-01-04T13:54:40Z exit 4: <reason>"  (the time in UTC, to the second)
///   "<address><TAB><folder>"                   ("<address>" alone without a folder)
/// The reason has every address in it shown without its password (WithoutPasswords) and its
/// control characters escaped (TerminalText), so it stays on its line. The second line is a
/// line of a list as -i reads it (AlbumList), so that the file reruns the albums into the same
/// folders.
std::string ErrorFileRecordText(const ErrorFileRecord& record);

/// The name that a list (-i) gives to the folder `folder` (a FOLDER of the command line, as the
/// run made it, "~/" expanded or not): its last name, made an ag::FolderName; empty when it
/// has none ("/"). A list with the line "ADDRESS<TAB>name" run into the folder that holds
/// `folder` puts the album there again.
std::string ListFolderName(const std::string& folder);

/// The file that --error-file names, where the albums that did not end well are appended
/// (ErrorFileRecordText). It is opened at its first record only, for appending, and created
/// when missing: owner-only (0600) when that record's address holds a password, else as the
/// umask allows. A file that holds an address with a password loses its group's and others'
/// permissions before that record is written. Each record is one write(2) to the file opened
/// with O_APPEND, so several processes (shards of a list) may append to one file at once
/// without mixing their records.
class ErrorFile {
public:
    /// `path` as given; a leading "~/" stands for the home folder.
    explicit ErrorFile(const std::string& path);
    ~ErrorFile();
    ErrorFile(const ErrorFile&) = delete;
    ErrorFile& operator=(const ErrorFile&) = delete;

    /// The path as given.
    const std::string& Path() const { return given_; }

    /// 0 when records can be appended to the file (it is there and can be opened for writing,
    /// or it is missing and its folder is there and can be written), else the system's error
    /// number. Creates nothing; called before any request.
    int Check() const;

    /// Appends `record`; 0 when it was written whole, else the system's error number (ENOSPC
    /// when only part of it could be written).
    int Append(const ErrorFileRecord& record);

private:
    std::string given_;
    std::string path_;
    int fd_ = -1;
};

/// Appends album `address` (into `folder`, as ErrorFileRecord has them) that ended with
/// `exitStatus` for `reason` to `file`, at the present time. When it cannot be written, a line
/// on `err` says so, naming the file and the system's reason.
void AppendAlbum(ErrorFile& file, int exitStatus, const std::string& reason,
                 const std::string& address, const std::string& folder, TextOutput& err);

/// Why an album ended with `exitStatus`, a stop's (130, 143, 129), in the user's language (Tr):
/// "stopped by Ctrl-C", "stopped by SIGTERM", "stopped by SIGHUP".
std::string StoppedReason(int exitStatus);

/// Why an album of a list was not run, in the user's language (Tr): "not run: the list was
/// stopped before it".
std::string NotRunReason();

} // namespace ag::cli
