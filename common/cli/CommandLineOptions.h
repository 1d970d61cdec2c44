#pragma once

#include "common/cli/AlbumList.h"
#include "common/core/Limits.h"
#include "common/core/PhotoRange.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ag::cli {

/// What the command line needs to know of a program.
struct ProgramInfo {
    std::string name;    ///< name of the executable ("albumgrab")
    std::string version; ///< "0.45"
    /// The package that installs the window program ("albumgrab"), which the help names.
    std::string windowPackage;
    /// Whether the program has the "do not touch files already downloaded" option.
    bool hasSkipOption = false;
    /// Whether the program has -j/--jobs (photos fetched in parallel).
    bool hasJobsOption = false;
    /// What ALBUM_ADDRESS is, for the help text, in the user's language (Tr).
    std::string albumHelp;
    /// A whole album address of the program's layout, for the message that refuses one.
    std::string albumExample;
    /// True when an album page answered with an error status is read as a page without
    /// photos (the older layout) instead of ending the job.
    bool readsErrorPages = false;
    /// True when a photo is known to the download archive by its own page's address (the
    /// current layout), false when by its image address (the older one, which has no page).
    bool archiveKeysByPage = false;
    /// True when the album's pages come from the site base too (the album address gives
    /// only the album's site and number); false when they come from the album address itself.
    bool pagesFromSiteBase = false;
    /// The name of an album's own folder in the FOLDER of a list (-i), made from the album's
    /// address (AlbumFolders makes it an ag::FolderName); empty when the address gives none.
    std::function<std::string(const std::string& album)> albumFolder;
    /// Why ALBUM_ADDRESS, an http or https address with a host, names no album of the
    /// program's layout, in the user's language (Tr); empty when it names one. None: every
    /// such address does.
    std::function<std::string(const std::string& album)> albumProblem;
};

/// The most --retries takes.
constexpr int kMaxRetries = 100;
/// The most --jobs takes: the widest a run goes.
constexpr int kMaxWidth = limits::kWidth;
/// The most seconds --wait, --timeout and --connect-timeout take (a day).
constexpr int kMaxSeconds = 24 * 60 * 60;

/// A job to run, as the arguments give it.
struct Invocation {
    /// ALBUM_ADDRESS without the blanks around it: an http or https address with a host.
    std::string album;
    std::string folder; ///< FOLDER, the folder edit's text (UTF-8)
    bool skipExisting = false;
    /// --quiet: no status text and no progress.
    bool quiet = false;
    /// -v, --verbose: a line for every request's try and every wait before a retry.
    bool verbose = false;
    /// The site's scheme and host, no trailing "/": --site-base, else ALBUMGRAB_SITE_BASE;
    /// nothing when neither is given (the job takes the album address's own).
    std::optional<std::string> siteBase;
    /// --proxy: no value when not given (the environment's proxy variables decide); an empty
    /// text for no proxy at all; otherwise the proxy to use, as typed.
    std::optional<std::string> proxy;
    /// --retries: how many times a page or photo that failed transiently is tried again.
    int retries = 0;
    /// -j, --jobs: the run's width, pages and photos fetched at once (1 when the program has
    /// no such option).
    int width = 1;
    /// --cookies: the lines of the cookies file (Netscape format), each without its line end,
    /// in file order, read while the arguments are parsed, before any request (a byte order
    /// mark at its start left out); nothing when not given.
    std::optional<std::vector<std::string>> cookies;
    /// --wait: the pause before every request but the first; 0 for none.
    std::chrono::milliseconds wait{0};
    /// --limit-rate: the most bytes per second for the whole run; 0 for no limit.
    std::int64_t limitRate = 0;
    /// --timeout (the stall limit and the low-speed window) and --connect-timeout; nothing
    /// when not given (the client's defaults stand).
    std::optional<std::chrono::milliseconds> timeout;
    std::optional<std::chrono::milliseconds> connectTimeout;
    /// --download-archive: the archive as given (a file, "~/" not yet expanded); nothing when
    /// not given.
    std::optional<std::string> downloadArchive;
    /// -A, --abort: the photos in a row, known to the archive or skipped, at which the run
    /// stops; 0 for never.
    int abortAfter = 0;
    /// -g, --get-urls: the photos are listed, not fetched (ag::JobInputs::ListOnly).
    bool listOnly = false;
    /// --write-info-json: each album's run ends by writing info.json in its folder (never with
    /// listOnly).
    bool writeInfoJson = false;
    /// -i, --input-file: the list's file as given ("-" for standard input); album is then empty
    /// and folder the folder that holds a folder for each album.
    std::optional<std::string> inputFile;
    /// With inputFile, the list it names, read through once (AlbumList): its album addresses are
    /// not checked, as a bad one fails its album alone.
    std::shared_ptr<AlbumList> albumList;
    /// --range: the photos taken, by their numbers in the album; every photo when not given.
    PhotoRange range;
    /// --error-file: the file as given, found able to take records (ErrorFile::Check) unless
    /// listOnly; nothing when not given.
    std::optional<std::string> errorFile;
};

/// What the arguments ask for: a job, or an exit with texts to print.
struct ParsedCommandLine {
    /// Set when a job is to run.
    std::optional<Invocation> invocation;
    /// Otherwise the exit status (0 after --help or --version, 2 for bad usage) and the texts
    /// for standard output and standard error.
    int exitStatus = 0;
    std::string out;
    std::string err;
};

/// One option of the option table, named as the help and the man pages name it.
struct OptionName {
    char shortName = 0;   ///< 0 when it has none
    std::string longName; ///< without its leading "--"
    bool takesValue = false;
};

/// Every option that `program` takes, in the order its help lists them: the table that the
/// parse, the help and the checks of the documents all go by.
std::vector<OptionName> OptionNames(const ProgramInfo& program);

/// Parses `arguments` (the first one is the program's own name):
///   NAME [-q|--quiet] [-v|--verbose] [-g|--get-urls] [--skip-existing] [-j|--jobs N]
///        [--site-base URL] [--proxy URL] [--retries N] [--cookies FILE] [--wait SECONDS]
///        [--limit-rate RATE] [--timeout SECONDS] [--connect-timeout SECONDS]
///        [--range LIST] [--download-archive FILE] [-A|--abort N] [--error-file FILE]
///        ALBUM_ADDRESS FOLDER
///   NAME [options] -i|--input-file FILE FOLDER
///   NAME -h|--help | -V|--version
/// -g|--get-urls may join either of the first two forms. -i reads FILE ("-": standard input),
/// once every other argument has been found good (AlbumList): one album address a line, blank
/// lines and lines starting with "#" skipped; a FILE that cannot be read, or that has a line
/// longer than kMaxListLineBytes, is bad usage, the message naming the file, the line's number
/// and its start (Shortened, passwords hidden, escaped as TerminalText does).
/// --skip-existing and --jobs exist only when the program has them; --jobs takes 1 to kMaxWidth.
/// --site-base, and ALBUMGRAB_SITE_BASE when set, take an http or https address of a host (no
/// path beyond "/", no query); ALBUM_ADDRESS, blanks around it dropped, an http or https
/// address with a host that names an album (ProgramInfo::albumProblem); --retries a whole
/// number from 0 to kMaxRetries; --cookies a file that
/// can be read (it is read here, line by line) and has no line longer than kMaxCookieLineBytes
/// (the message as for a list); --wait a number of seconds from 0 to kMaxSeconds, --timeout
/// and --connect-timeout one above 0 (at least a millisecond) up to kMaxSeconds, fractions
/// allowed ("0.2"); --limit-rate a number of bytes per second above 0, fractions allowed, a
/// "k" or "K" after it counting 1024, an "m" or "M" 1048576, as wget reads it; --range a list
/// that PhotoRange::Parse takes (the message shows the forms it takes); --error-file a file
/// that ErrorFile::Check finds able to take records, unless with -g; --download-archive a text
/// that is not empty (opened only when the job starts); --abort a whole number from 1 to
/// limits::kAlbumPhotos, and only with --download-archive or --skip-existing; anything else is
/// bad usage. As with GNU getopt_long,
/// options may stand anywhere among the arguments, a long option may be shortened to any start
/// that names no other, a value may follow after "=" or as the next argument, and "--" ends
/// the options. Arguments are taken as bytes, unchanged. The help and the usage texts are in
/// the user's language (Tr), English in the C locale.
/// Unless -h, -V or --no-config is given, the options of a config file (ConfigReader,
/// ConfigArgumentsOf) count as written before the command line's, so that the command line
/// wins: the file of --config FILE (one that cannot be read is bad usage), else
/// `defaultConfig` (DefaultConfigPath) when given and it exists. Each option that takes no
/// value and may stand in a config file has a "--no-" form that undoes it where it stands
/// ("--no-skip-existing"). A setting that is bad, or whose value is, is bad usage named
/// "FILE:LINE: " before its problem.
ParsedCommandLine ParseCommandLine(const ProgramInfo& program,
                                   const std::vector<std::string>& arguments,
                                   const std::optional<std::string>& defaultConfig = {});

} // namespace ag::cli
