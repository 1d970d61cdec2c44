/*
 * Holds the command line's options as constant rows and picks from them those that a given program
 * takes. OptionsOf filters kTable by the ProgramInfo flag a row may name, and OptionNames turns
 * the result into the names to match, so help and parsing can rest on the same rows. A row counts
 * only once it is listed in kTable, whose order both functions keep. The help texts are only
 * marked for the catalog here, because the rows are set up before SetUpMessages can choose a
 * language; they need Tr where they are shown.
 */
#include "common/cli/OptionTable.h"

#include "common/cli/Messages.h"
#include "common/core/Limits.h"

#include <chrono>
#include <string>

namespace ag::cli {

// The rows that the header declares have external linkage, the others internal (const).
const OptionRow kHelp{'h', "help",  nullptr, TrMark("Show this help and exit."),
                      'h', nullptr, {},      false};
// The null after the long name says that the option takes no value; the later null names no
// ProgramInfo flag, so every program has the option.
const OptionRow kVersion{'V', "version", nullptr, TrMark("Print the program's name and version."),
                         'V', nullptr,   {},      false};
// The fields not written here take the defaults of OptionRow.
const OptionRow kQuiet{'q', "quiet", nullptr,
                       TrMark("Show no status texts and no progress; photos that were not stored, "
                              "the last counts and the final status are still shown."),
                       'q'};
// Differs from kVersion's letter by case alone, so short letters must be compared with their case.
const OptionRow kVerbose{'v', "verbose", nullptr,
                         TrMark("List every request on standard error as it ends: method, "
                                "address, status, bytes received, milliseconds, and whether "
                                "it opened a new connection; and every wait before a retry."),
                         'v'};
// Without a short letter the first field is 0, and a named constant such as kSkipExisting
// identifies the option instead of the letter. The flag at the end keeps the row out of OptionsOf,
// and so out of OptionNames, for a program whose hasSkipOption is false.
const OptionRow kSkip{0,
                      "skip-existing",
                      nullptr,
                      TrMark("Do not touch files already downloaded: a photo whose file is "
                             "already in FOLDER is not fetched again."),
                      kSkipExisting,
                      &ProgramInfo::hasSkipOption};
// The five states named in the text are the strings that StateName in InfoJsonWriter.cpp writes; a
// state added or renamed there has to change here and in the translations too.
const OptionRow kWriteInfoJsonOption{
    0, "write-info-json", nullptr,
    TrMark("When the album's run ends, also after Ctrl-C or a failure, write info.json in its "
           "folder (replacing it in one step): the album and site, the photos declared, the pages "
           "read, the start and end time and the exit status, and for each photo its number, "
           "title, file name, image and page address, what became of it (stored, skipped, known, "
           "not_stored with the reason, outside_range), and the size and SHA-256 of its file. "
           "Not with -g."),
    kWriteInfoJson};
// TRANSLATORS: the names of the options' values (N, URL, FILE, SECONDS, RATE), in capitals
// with no blank, as the usage lines and the texts of the help name them.
const OptionRow kJobs{'j',
                      "jobs",
                      TrMark("N"),
                      TrMark("Fetch up to N pages and photos at once (1 to %lld), over up to N "
                             "connections; default 1, one after another as the window does. "
                             "Names and files are those of a run with 1."),
                      'j',
                      &ProgramInfo::hasJobsOption,
                      {limits::kWidth}};
// A value name that is not null does two things: it names the value in the help, and it makes
// OptionNames report that the option takes one.
const OptionRow kSiteBaseOption{0, "site-base", TrMark("URL"),
                                TrMark("Scheme and host of the photo-hosting site, such as "
                                       "http://127.0.0.1:8080; wins over ALBUMGRAB_SITE_BASE."),
                                kSiteBase};
// The text gives an empty value a meaning of its own, so code that reads this option has to tell
// an empty URL from no --proxy at all.
const OptionRow kProxyOption{
    0, "proxy", TrMark("URL"),
    TrMark("Proxy for every request, such as http://127.0.0.1:3128; wins over http_proxy, "
           "https_proxy and all_proxy (no_proxy still applies); --proxy \"\" turns proxies off."),
    kProxy};
// The numbers fill the text's %lld conversions in order: the longest pause, the longest
// Retry-After, the total time. They are bare counts without a duration_cast, so the limits' own
// units must stay those that the text names, seconds, seconds and minutes; a limit kept in another
// unit would make the help tell a wrong figure.
const OptionRow kRetriesOption{
    0,
    "retries",
    TrMark("N"),
    TrMark("Try a page or photo that failed for a passing reason (an answer 5xx or 429, a "
           "connection refused, reset or dropped, a stall) up to N times more, after 1, 2, 4 ... s "
           "(at most %lld s; a Retry-After of up to %lld s is waited for). No try starts once %lld "
           "minutes have passed since the first; the last failure stands. Other failures are not "
           "retried. Default 0."),
    kRetries,
    nullptr,
    {limits::kRetryBackoff.count(), limits::kRetryAfter.count(), limits::kRetryTotal.count()}};
// The fields go by position, so the null flag and the empty number list are written out only to
// reach the last field.
const OptionRow kGetUrls{'g',
                         "get-urls",
                         nullptr,
                         TrMark("Request no photo and write nothing: read the album's pages, then "
                                "print one line per photo on standard output, its number, file "
                                "name, image address and referring page, separated by tabs. "
                                "FOLDER is not made."),
                         'g',
                         nullptr,
                         {},
                         false};
// The line form told here, ADDRESS<TAB>NAME with "#" for comments, is also the one that
// kErrorFileOption promises to write; the two texts have to change together.
const OptionRow kInputFile{
    'i',
    "input-file",
    TrMark("FILE"),
    TrMark("Download every album listed in FILE (\"-\" for standard input), one address a "
           "line; blank lines and lines starting with \"#\" are skipped. Each album goes into a "
           "folder of its own in FOLDER, named after its address, or as the line names it after "
           "a tab (ADDRESS<TAB>NAME); a folder that another album of the list holds gets "
           "\"@\" and the host (and \"_\" and the port) after its name. An address listed again "
           "is not run again. After Ctrl-C the albums not run are named on standard error."),
    'i',
    nullptr,
    {},
    false};
// By this text 1-3,7 reads no page after the one that holds photo 7, while 20- is open at its end
// and so needs every page.
const OptionRow kRangeOption{
    0, "range", TrMark("LIST"),
    TrMark("Download only the photos with these numbers, 1 being the album's first: 5, 8-20, "
           "20- (from 20 to the last), -10 (the first 10), or a list of these separated by "
           "commas, such as 1-3,7,20-. They get the names a whole run gives them: the pages up "
           "to the one that holds the last photo of LIST are read, none after it. Photos "
           "outside LIST are neither fetched nor counted as not stored."),
    kRange};
// The time, status and reason stand on a line starting with "#", which -i skips; that is what lets
// the same file serve as a report and as a list to run again.
const OptionRow kErrorFileOption{
    0, "error-file", TrMark("FILE"),
    TrMark("Append to FILE each album that did not end with exit status 0, and with -i each "
           "album not run after a stop: a line starting with \"#\" with the time (UTC), the "
           "exit status and why, then ADDRESS<TAB>NAME as -i reads it, NAME being the album's "
           "folder in FOLDER (for a single album, the last name of its FOLDER). -i FILE with the "
           "same FOLDER (for a single album, the folder that holds its FOLDER) runs them again "
           "into the same folders. FILE is created owner-only when an address holds a password. "
           "Nothing is written with -g."),
    kErrorFile};

// The three numbers follow the text's order: cookies per domain, cookies in all, bytes of a
// request's Cookie line. The casts make each a long long, the type that %lld reads; a translation
// that changes the order has to number its conversions.
const OptionRow kCookiesOption{
    0,
    "cookies",
    TrMark("FILE"),
    TrMark("Send the cookies of FILE, a cookies.txt in the Netscape format as browsers' export "
           "add-ons write it, each only to the host and path it belongs to (a secure one only "
           "over https). FILE is read once, before the first request, and never written. Of the "
           "cookies that sites set, the latest %lld per domain and %lld in all are kept. A request "
           "whose Cookie line would pass %lld bytes goes without its largest cookies, named once "
           "on standard error."),
    kCookies,
    nullptr,
    {static_cast<long long>(limits::kSiteCookiesPerDomain),
     static_cast<long long>(limits::kSiteCookies),
     static_cast<long long>(limits::kCookieLineOfARequestBytes)}};
const OptionRow kWaitOption{
    0, "wait", TrMark("SECONDS"),
    TrMark("Pause SECONDS (fractions allowed, such as 0.5) before every request after the first; "
           "requests made at once each pause before their own. Ctrl-C ends a pause at once. "
           "Default 0."),
    kWait};
// With a k for 1024, the text's example 2.5k means 2560 bytes per second.
const OptionRow kLimitRateOption{
    0, "limit-rate", TrMark("RATE"),
    TrMark("Receive at most RATE bytes per second, for the whole run (requests made at once "
           "share it); a k after the number counts 1024, an M 1048576, fractions allowed (such "
           "as 2.5k). Default no limit."),
    kLimitRate};
// The first number is turned from bytes into KiB by an integer division, so a limit that is no
// multiple of 1024 would be told too low: 1536 bytes would read as 1 KiB. The cast to seconds
// likewise drops a fraction.
const OptionRow kTimeoutOption{
    0,
    "timeout",
    TrMark("SECONDS"),
    TrMark("Fail a request when SECONDS pass without a byte of its answer or before its header "
           "is whole, or when its body brings less than %lld KiB in SECONDS; fractions allowed. "
           "Default %lld."),
    kTimeout,
    nullptr,
    {static_cast<long long>(limits::kLowSpeedBytes / 1024),
     std::chrono::duration_cast<std::chrono::seconds>(limits::kStall).count()}};
// The cast gives seconds whatever unit the limit is kept in, but cuts off a fraction: 2500 ms
// would be told as 2.
const OptionRow kConnectTimeoutOption{
    0,
    "connect-timeout",
    TrMark("SECONDS"),
    TrMark("Fail a request that has no connection within SECONDS (name look-up included); "
           "fractions allowed. Default %lld."),
    kConnectTimeout,
    nullptr,
    {std::chrono::duration_cast<std::chrono::seconds>(limits::kConnect).count()}};
const OptionRow kDownloadArchiveOption{
    0,
    "download-archive",
    TrMark("FILE"),
    TrMark("Keep in FILE, a SQLite database, a record of every photo stored or skipped, and "
           "neither request nor write a photo that it holds already, whatever folder it went "
           "to (the same host over https or at another port is the same site). FILE and its "
           "missing folders are made when missing; one that is no archive is left as it is. "
           "Several runs may share FILE at once; a wait for another one lasts at most %lld s. "
           "A postgresql:// address in place of FILE keeps it in that PostgreSQL database, which "
           "runs on many machines may share."),
    kDownloadArchive,
    nullptr,
    {std::chrono::duration_cast<std::chrono::seconds>(limits::kArchiveWait).count()}};
// Only an unbroken row counts: with N = 3, two known photos, a fetched one and three more known
// ones reach the limit at the sixth photo, not at the fourth.
const OptionRow kAbortOption{
    'A', "abort", TrMark("N"),
    TrMark("With --download-archive, or with files already there left alone: at the N-th photo "
           "in a row that the archive holds or that is left alone, read no further page and "
           "request no later photo; photos under way finish. A rerun then fetches only the "
           "photos added since."),
    'A'};

const OptionRow kConfigOption{
    0,
    "config",
    TrMark("FILE"),
    TrMark("Read the options of FILE in place of the config file (see Config file); a FILE that "
           "cannot be read is bad usage."),
    kConfig,
    nullptr,
    {},
    false};
// A row of its own, not a "no-" form made by OptionNames. Were kConfigOption to get such a form,
// the name "no-config" would be there twice.
const OptionRow kNoConfigOption{
    0,         "no-config", nullptr, TrMark("Read no config file, not even that of --config."),
    kNoConfig, nullptr,     {},      false};

namespace {

/// Every option, in the order the help lists them.
const OptionRow* const kTable[] = {&kHelp,
                                   &kVersion,
                                   &kQuiet,
                                   &kVerbose,
                                   &kSkip,
                                   &kWriteInfoJsonOption,
                                   &kJobs,
                                   &kSiteBaseOption,
                                   &kProxyOption,
                                   &kRetriesOption,
                                   &kCookiesOption,
                                   &kWaitOption,
                                   &kLimitRateOption,
                                   &kTimeoutOption,
                                   &kConnectTimeoutOption,
                                   &kRangeOption,
                                   &kDownloadArchiveOption,
                                   &kAbortOption,
                                   &kGetUrls,
                                   &kInputFile,
                                   &kErrorFileOption,
                                   &kConfigOption,
                                   &kNoConfigOption};

} // namespace

// Returns copies in the table's order, so a caller may change its list without touching the shared
// rows.
std::vector<OptionRow> OptionsOf(const ProgramInfo& program) {
    std::vector<OptionRow> options;
    // A row that names no flag is taken by every program. Otherwise takenWhen points to a member
    // of ProgramInfo, read here from `program`: kJobs is taken only when program.hasJobsOption is
    // true.
    for (const OptionRow* row : kTable)
        if (!row->takenWhen || program.*(row->takenWhen))
            options.push_back(*row);
    return options;
}

// Gives one or two names for each option the program takes, the "no-" form directly after the name
// it belongs to. For --quiet that would be "quiet" with the letter q, then, if HasNoForm accepts
// the row, "no-quiet" without a letter.
std::vector<OptionName> OptionNames(const ProgramInfo& program) {
    std::vector<OptionName> names;
    for (const OptionRow& option : OptionsOf(program)) {
        names.push_back({option.shortName, option.longName, option.valueName != nullptr});
        // The "no-" form never takes a value, even when the option itself does, and its 0 means
        // that it has no short letter.
        if (HasNoForm(option))
            names.push_back({0, std::string("no-") + option.longName, false});
    }
    return names;
}

} // namespace ag::cli
