#include "common/cli/CommandLineOptions.h"

#include "common/cli/BoundedLineReader.h"
#include "common/cli/HelpLayout.h"
#include "common/cli/InputFiles.h"
#include "common/cli/Messages.h"
#include "common/cli/StandardStreams.h"
#include "common/core/AlbumLimit.h"
#include "common/core/PageLimit.h"
#include "common/core/SiteBase.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <tuple>
#include <variant>

namespace ag::cli {

namespace {

/// One option of the command line, as getopt_long takes it and as the help lists it.
struct OptionRow {
    char shortName; ///< 0 when it has none
    const char* longName;
    const char* valueName; ///< nullptr for an option that takes no value
    const char* help;      ///< English, marked for the catalog and translated where it is shown
    int id; ///< getopt_long's value for it: the short name, or a number above any character
};

enum : int {
    kSkipExisting = 256,
    kSiteBase,
    kProxy,
    kRetries,
    kCookies,
    kWait,
    kLimitRate,
    kTimeout,
    kConnectTimeout
};

const OptionRow kHelp{'h', "help", nullptr, TrMark("Show this help and exit."), 'h'};
const OptionRow kVersion{'V', "version", nullptr, TrMark("Print the program's name and version."),
                         'V'};
const OptionRow kQuiet{'q', "quiet", nullptr,
                       TrMark("Show no status texts and no progress; photos that were not stored, "
                              "the last counts and the final status are still shown."),
                       'q'};
const OptionRow kVerbose{'v', "verbose", nullptr,
                         TrMark("List every request on standard error as it ends: method, "
                                "address, status, bytes received, milliseconds, and whether "
                                "it opened a new connection; and every wait before a retry."),
                         'v'};
const OptionRow kSkip{0, "skip-existing", nullptr,
                      TrMark("Do not touch files already downloaded: a photo whose file is "
                             "already in FOLDER is not fetched again."),
                      kSkipExisting};
// TRANSLATORS: the names of the options' values (N, URL, FILE, SECONDS, RATE), in capitals
// with no blank, as the usage lines and the texts of the help name them.
const OptionRow kJobs{'j', "jobs", TrMark("N"),
                      TrMark("Fetch up to N pages and photos at once (1 to 16), over up to N "
                             "connections; default 1, one after another as the window does. "
                             "Names and files are those of a run with 1."),
                      'j'};
const OptionRow kSiteBaseOption{0, "site-base", TrMark("URL"),
                                TrMark("Scheme and host of the photo-hosting site, such as "
                                       "http://127.0.0.1:8080; wins over ALBUMGRAB_SITE_BASE."),
                                kSiteBase};
const OptionRow kProxyOption{
    0, "proxy", TrMark("URL"),
    TrMark("Proxy for every request, such as http://127.0.0.1:3128; wins over http_proxy, "
           "https_proxy and all_proxy (no_proxy still applies); --proxy \"\" turns proxies off."),
    kProxy};
const OptionRow kRetriesOption{
    0, "retries", TrMark("N"),
    TrMark("Try a page or photo that failed for a passing reason (an answer 5xx or 429, a "
           "connection refused, reset or dropped, a stall) up to N times more, after 1, 2, 4 ... s "
           "(at most 30 s; a Retry-After of up to 60 s is waited for). No try starts once 10 "
           "minutes have passed since the first; the last failure stands. Other failures are not "
           "retried. Default 0."),
    kRetries};
const OptionRow kGetUrls{'g', "get-urls", nullptr,
                         TrMark("Request no photo and write nothing: read the album's pages, then "
                                "print one line per photo on standard output, its number, file "
                                "name, image address and referring page, separated by tabs. "
                                "FOLDER is not made."),
                         'g'};
const OptionRow kInputFile{
    'i', "input-file", TrMark("FILE"),
    TrMark("Download every album listed in FILE (\"-\" for standard input), one address a "
           "line; blank lines and lines starting with \"#\" are skipped. Each album goes into a "
           "folder of its own in FOLDER, named after its address, or as the line names it after "
           "a tab (ADDRESS<TAB>NAME); a folder that another album of the list holds gets "
           "\"@\" and the host (and \"_\" and the port) after its name. An address listed again "
           "is not run again. After Ctrl-C the albums not run are named on standard error."),
    'i'};

const OptionRow kCookiesOption{
    0, "cookies", TrMark("FILE"),
    TrMark("Send the cookies of FILE, a cookies.txt in the Netscape format as browsers' export "
           "add-ons write it, each only to the host and path it belongs to (a secure one only "
           "over https). FILE is read once, before the first request, and never written. Of the "
           "cookies that sites set, the latest 50 per domain and 3000 in all are kept. A request "
           "whose Cookie line would pass 8190 bytes goes without its largest cookies, named once "
           "on standard error."),
    kCookies};
const OptionRow kWaitOption{
    0, "wait", TrMark("SECONDS"),
    TrMark("Pause SECONDS (fractions allowed, such as 0.5) before every request after the first; "
           "requests made at once each pause before their own. Ctrl-C ends a pause at once. "
           "Default 0."),
    kWait};
const OptionRow kLimitRateOption{
    0, "limit-rate", TrMark("RATE"),
    TrMark("Receive at most RATE bytes per second, for the whole run (requests made at once "
           "share it); a k after the number counts 1024, an M 1048576, fractions allowed (such "
           "as 2.5k). Default no limit."),
    kLimitRate};
const OptionRow kTimeoutOption{
    0, "timeout", TrMark("SECONDS"),
    TrMark("Fail a request when SECONDS pass without a byte of its answer or before its header "
           "is whole, or when its body brings less than 16 KiB in SECONDS; fractions allowed. "
           "Default 60."),
    kTimeout};
const OptionRow kConnectTimeoutOption{
    0, "connect-timeout", TrMark("SECONDS"),
    TrMark("Fail a request that has no connection within SECONDS (name look-up included); "
           "fractions allowed. Default 30."),
    kConnectTimeout};

/// The options `program` has, in the order the help lists them.
std::vector<OptionRow> OptionsOf(const ProgramInfo& program) {
    std::vector<OptionRow> options{kHelp, kVersion, kQuiet, kVerbose};
    if (program.hasSkipOption)
        options.push_back(kSkip);
    if (program.hasJobsOption)
        options.push_back(kJobs);
    options.insert(options.end(),
                   {kSiteBaseOption, kProxyOption, kRetriesOption, kCookiesOption, kWaitOption,
                    kLimitRateOption, kTimeoutOption, kConnectTimeoutOption});
    options.insert(options.end(), {kGetUrls, kInputFile});
    return options;
}

/// The help's table of options and arguments, each text beside its name.
std::string OptionTable(const ProgramInfo& program) {
    std::vector<std::pair<std::string, std::string>> options;
    for (const OptionRow& option : OptionsOf(program)) {
        std::string name = option.shortName ? std::string("-") + option.shortName + ", " : "";
        name += std::string("--") + option.longName;
        if (option.valueName)
            name += std::string(" <") + Tr(option.valueName) + ">";
        options.emplace_back(std::move(name), Tr(option.help));
    }
    const std::vector<std::pair<std::string, std::string>> arguments{
        // TRANSLATORS: the names of the two arguments, in capitals with no blank, as the usage
        // line and the texts of the help name them.
        {Tr("ALBUM_ADDRESS"), program.albumHelp},
        {Tr("FOLDER"), Tr("Folder for the photos; created with its missing parents. A leading "
                          "\"~/\" is the home folder.")}};
    std::size_t nameWidth = 0;
    for (const auto& [name, help] : options)
        nameWidth = std::max(nameWidth, Columns(name));
    for (const auto& [name, help] : arguments)
        nameWidth = std::max(nameWidth, Columns(name));
    const std::size_t indent = 2 + nameWidth + 2;
    const auto rows = [&](const char* heading, const auto& table) {
        std::string text = std::string(heading) + ":\n";
        for (const auto& [name, help] : table)
            text += "  " + name + std::string(indent - 2 - Columns(name), ' ') +
                    Wrapped(help, indent, kHelpWidth) + "\n";
        return text;
    };
    return rows(Tr("Options"), options) + "\n" + rows(Tr("Arguments"), arguments);
}

/// The words of the usage line of one album, each option with its value.
std::vector<std::string> UsageWords(const ProgramInfo& program) {
    std::vector<std::string> words{program.name, "[-q]", "[-g]", "[-v]"};
    if (program.hasSkipOption)
        words.emplace_back("[--skip-existing]");
    if (program.hasJobsOption)
        words.push_back(std::string("[-j ") + Tr(kJobs.valueName) + "]");
    for (const OptionRow& option : {kSiteBaseOption, kProxyOption, kRetriesOption})
        words.push_back(std::string("[--") + option.longName + " " + Tr(option.valueName) + "]");
    words.insert(words.end(), {Tr("ALBUM_ADDRESS"), Tr("FOLDER")});
    return words;
}

/// The words of the usage line of a list of albums.
std::vector<std::string> ListUsageWords(const ProgramInfo& program) {
    return {program.name, "[" + std::string(Tr("options")) + "]", "-i", Tr(kInputFile.valueName),
            Tr("FOLDER")};
}

std::string Usage(const ProgramInfo& program) {
    const std::string heading = Tr("Usage:");
    const std::size_t column = Columns(heading) + 1;
    const std::string indent(column, ' ');
    // A usage line that does not fit goes on under the word after the program's name.
    const auto line = [&](const std::vector<std::string>& words) {
        return WrappedWords(words, column, column + Columns(program.name) + 1, kHelpWidth) + "\n";
    };
    return heading + " " + line(UsageWords(program)) + indent + line(ListUsageWords(program)) +
           indent + program.name + " -h | --help | -V | --version\n" + indent + program.name +
           "  " + Tr("(no arguments: opens the window)") + "\n";
}

/// Bad usage as GNU tools report it: the problem after the program's name, then where to read
/// more.
ParsedCommandLine BadUsage(const ProgramInfo& program, const std::string& problem) {
    ParsedCommandLine parsed;
    parsed.exitStatus = 2;
    parsed.err = program.name + ": " + problem + "\n" +
                 Format(Tr("Try '%s --help' for more information."), program.name.c_str()) + "\n";
    return parsed;
}

/// The help's account of the ceilings that no site can raise. Each number is joined to its
/// unit by a no-break space, as a terminal that wraps the line must not part them.
std::string LimitsText(const ProgramInfo& program) {
    const int pageMiB = static_cast<int>(kMaxPageBytes / (1024 * 1024));
    std::string text = Format(
        Tr("Limits:\n"
           "  An album gives at most its first %d photos (when it declares more, a line on\n"
           "  standard error says so, and the rest count as not stored). A photo larger\n"
           "  than 256\u00a0MiB is not stored (its line says so), and a page larger than\n"
           "  %d\u00a0MiB ends the job. A request has 30\u00a0s to connect; the status line and\n"
           "  header of its answer, interim answers included, must be whole within 60\u00a0s\n"
           "  of the request; 60\u00a0s without a byte, or a body that brings less than\n"
           "  16\u00a0KiB in 60\u00a0s, fails it like a stall. With --retries, no try starts\n"
           "  once 10\u00a0minutes have passed since the first. A line of an -i list may\n"
           "  have at most %zu\u00a0KiB, a line of a cookies file %zu\u00a0KiB; a longer one\n"
           "  is bad usage, before any request.\n"),
        kMaxAlbumPhotos, pageMiB, kMaxListLineBytes / 1024, kMaxCookieLineBytes / 1024);
    if (program.hasJobsOption)
        text +=
            Format(Tr("  With -j N, up to N page files of at most %d\u00a0MiB each are held in\n"
                      "  TMPDIR (else /tmp) at once.\n"),
                   pageMiB);
    return text;
}

std::string HelpText(const ProgramInfo& program) {
    const std::string options = OptionTable(program);
    const char* const from =
        program.pagesFromSiteBase
            ? Tr("Pages and photos come from the site of ALBUM_ADDRESS (its scheme, host and\n"
                 "port; of the rest only the album number is used), unless --site-base or\n"
                 "ALBUMGRAB_SITE_BASE names another.\n")
            : Tr("Photos come from the site of ALBUM_ADDRESS (its scheme, host and port), unless\n"
                 "--site-base or ALBUMGRAB_SITE_BASE names another.\n");
    const char* const pageFailure =
        program.readsErrorPages
            ? Tr("  1    a failure ended the job (the folder cannot be made or written, a page\n"
                 "       gets no answer, ...); a page answered with an error status does not\n"
                 "       end it: it is read as a page without photos and named on standard\n"
                 "       error\n")
            : Tr("  1    a failure ended the job (the folder cannot be made or written, a page\n"
                 "       cannot be fetched, ...)\n");
    // The blocks of text are written as they are printed, lines broken by hand within 79
    // characters; a translation breaks its own lines likewise. A line that a number filled in
    // makes wider is broken again where it is drawn (FittedLines), and so is one that a
    // codeset without some of its characters widens ("«" written "<<").
    return FittedLines(
        AsStandardStreamsShowIt(
            Usage(program) + "\n" +
            Tr("Downloads every photo of an album into FOLDER without a window, as the window's\n"
               "Download button does. Status texts go to standard error (on a terminal as one\n"
               "line with a progress bar); the final status is printed alone on standard output.\n"
               "Each photo that is not stored gets a line of its own on standard error, with its\n"
               "number, file name, reason and address; when any photo was skipped or not stored,\n"
               "the last line there says how many were stored, skipped and not stored.\n") +
            from +
            Format(Tr("The window (no arguments) comes with the package %s.\n"),
                   program.windowPackage.c_str()) +
            "\n" + options + "\n" +
            Tr("Environment:\n"
               "  ALBUMGRAB_SITE_BASE  Scheme and host of the photo-hosting site, for the window\n"
               "                       and the command line, in place of the album address's\n"
               "                       own; --site-base wins over it.\n"
               "  http_proxy, https_proxy, all_proxy, no_proxy\n"
               "                       As in curl: the proxy for http addresses, for https\n"
               "                       addresses, for any address these leave without one, and\n"
               "                       the hosts that go direct. Upper-case names count when the\n"
               "                       lower-case ones are unset, but HTTP_PROXY never does;\n"
               "                       a variable set to the empty text counts as unset.\n"
               "                       For the window and the command line; --proxy wins over\n"
               "                       the first three.\n"
               "  TERM                 \"dumb\" prints each status as a line of its own on a\n"
               "                       terminal too.\n"
               "  HOME                 The home folder that a FOLDER starting with \"~/\" names.\n"
               "  DISPLAY, WAYLAND_DISPLAY\n"
               "                       The display for the window (no arguments); the command\n"
               "                       line needs none.\n") +
            Tr("  COLUMNS              The width of a terminal that reports none, for the\n"
               "                       status line; 80 without it.\n") +
            "\n" + LimitsText(program) + "\n" +
            Tr("Ctrl-C: the first one stops after the photo under way (with -j, after the\n"
               "photos under way), like the Cancel button, and says so; the second one stops at\n"
               "once and leaves no partial photo behind.\n") +
            "\n" +
            Tr("Exit status:\n"
               "  0    done: every photo was stored or skipped\n") +
            pageFailure +
            Format(
                Tr("  2    bad usage\n"
                   "  3    the album page gave no photo count or no photo link\n"
                   "  4    the job ran to its end, but some photos were not stored (or the album\n"
                   "       declares more than %d)\n"
                   "  130  stopped with Ctrl-C (also when a failure ends the job after the first\n"
                   "       press)\n"
                   "  143  stopped by SIGTERM\n"
                   "  129  stopped by SIGHUP\n"),
                kMaxAlbumPhotos)),
        kHelpWidth);
}

/// What getopt_long reported as bad usage, in its own words: `argument` is the word it stopped
/// at. A long option is named as typed, without the value after "=" (which may be a proxy's
/// password).
std::string UsageProblem(const std::vector<OptionRow>& options, int result, int optopt,
                         std::string_view argument) {
    const bool longOption = argument.starts_with("--");
    const std::string typed(argument.substr(0, argument.find('=')));
    const auto known = std::find_if(options.begin(), options.end(), [&](const OptionRow& o) {
        return optopt != 0 && o.id == optopt;
    });
    if (result == ':' && known != options.end()) {
        if (longOption)
            return Format(Tr("option '%s' requires an argument"),
                          (std::string("--") + known->longName).c_str());
        return Format(Tr("option requires an argument -- '%c'"), known->shortName);
    }
    if (known != options.end() && longOption)
        return Format(Tr("option '%s' doesn't allow an argument"),
                      (std::string("--") + known->longName).c_str());
    if (optopt != 0)
        return Format(Tr("invalid option -- '%c'"), static_cast<char>(optopt));
    const std::string_view name =
        std::string_view(typed).substr(std::min<std::size_t>(2, typed.size()));
    std::string possibilities;
    for (const OptionRow& o : options)
        if (std::string_view(o.longName).starts_with(name))
            possibilities += std::string(" '--") + o.longName + "'";
    if (!name.empty() && std::count(possibilities.begin(), possibilities.end(), ' ') > 1)
        return Format(Tr("option '%s' is ambiguous; possibilities:%s"), typed.c_str(),
                      possibilities.c_str());
    return Format(Tr("unrecognized option '%s'"), typed.c_str());
}

/// `text` as a whole number from `low` to `high`, or nothing.
std::optional<int> NumberIn(const std::string& text, int low, int high) {
    int n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || n < low || n > high)
        return std::nullopt;
    return n;
}

/// `text` as a plain decimal number ("2", "0.25", ".5"), or nothing: no sign, no exponent.
std::optional<double> DecimalOf(std::string_view text) {
    const auto digits =
        std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits == 0 ||
        digits + std::count(text.begin(), text.end(), '.') !=
            static_cast<std::ptrdiff_t>(text.size()) ||
        std::count(text.begin(), text.end(), '.') > 1)
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

/// `text` as seconds from `low` (a millisecond when `aboveZero`, else 0) to kMaxSeconds, in
/// milliseconds, or nothing.
std::optional<std::chrono::milliseconds> SecondsOf(const std::string& text, bool aboveZero) {
    const std::optional<double> seconds = DecimalOf(text);
    if (!seconds || *seconds > kMaxSeconds)
        return std::nullopt;
    const auto ms = std::chrono::milliseconds(std::llround(*seconds * 1000));
    if (aboveZero && ms.count() < 1)
        return std::nullopt;
    return ms;
}

/// `text` as bytes per second above 0, with wget's suffixes ("200k", "2.5M"), or nothing.
std::optional<std::int64_t> RateOf(std::string_view text) {
    double unit = 1;
    if (text.ends_with('k') || text.ends_with('K'))
        unit = 1024;
    else if (text.ends_with('m') || text.ends_with('M'))
        unit = 1024 * 1024;
    if (unit != 1)
        text.remove_suffix(1);
    const std::optional<double> number = DecimalOf(text);
    // A petabyte a second is past any link.
    if (!number || *number * unit > 1e15)
        return std::nullopt;
    const auto rate = static_cast<std::int64_t>(std::llround(*number * unit));
    if (rate < 1)
        return std::nullopt;
    return rate;
}

/// The usage problem of a site base given by `source` (an option or a variable).
std::string SiteBaseProblem(const char* source) {
    // TRANSLATORS: an option or a variable, then an example address.
    return Format(Tr("%s needs an http:// or https:// address of a host, such as %s"), source,
                  "http://127.0.0.1:8080");
}

/// The usage problem of `option`'s value, which must be a whole number from `low` to `high`.
std::string NumberProblem(const char* option, int low, int high) {
    return Format(Tr("%s needs a whole number from %d to %d"), option, low, high);
}

/// The usage problem of `option`'s value, which must be seconds up to kMaxSeconds, 0 allowed
/// unless `aboveZero`.
std::string SecondsProblem(const char* option, bool aboveZero) {
    return aboveZero ? Format(Tr("%s needs a number of seconds above 0 and up to %d, such as 2.5"),
                              option, kMaxSeconds)
                     : Format(Tr("%s needs a number of seconds from 0 to %d, such as 0.5"), option,
                              kMaxSeconds);
}

} // namespace

std::vector<OptionName> OptionNames(const ProgramInfo& program) {
    std::vector<OptionName> names;
    for (const OptionRow& option : OptionsOf(program))
        names.push_back({option.shortName, option.longName, option.valueName != nullptr});
    return names;
}

ParsedCommandLine ParseCommandLine(const ProgramInfo& program,
                                   const std::vector<std::string>& arguments) {
    const std::vector<OptionRow> options = OptionsOf(program);
    std::string shortOptions = ":"; // ':' reports a missing value apart from an unknown option
    std::vector<option> longOptions;
    for (const OptionRow& o : options) {
        if (o.shortName) {
            shortOptions += o.shortName;
            if (o.valueName)
                shortOptions += ':';
        }
        longOptions.push_back(
            {o.longName, o.valueName ? required_argument : no_argument, nullptr, o.id});
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});

    // getopt_long reorders its array (options first) and keeps its state in globals: it gets a
    // copy, and starts afresh for every call.
    std::vector<std::string> words = arguments;
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());
    opterr = 0;
    optind = 0;

    bool helpSet = false, versionSet = false, quietSet = false, skipSet = false, verboseSet = false;
    bool getUrlsSet = false;
    std::optional<std::string> siteBaseValue, proxyValue, retriesValue, jobsValue, inputFile;
    std::optional<std::string> cookiesValue, waitValue, rateValue, timeoutValue, connectValue;
    for (;;) {
        const int result =
            getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
        if (result == -1)
            break;
        switch (result) {
        case 'h':
            helpSet = true;
            break;
        case 'V':
            versionSet = true;
            break;
        case 'q':
            quietSet = true;
            break;
        case 'v':
            verboseSet = true;
            break;
        case kSkipExisting:
            skipSet = true;
            break;
        case 'j':
            jobsValue = optarg;
            break;
        case kSiteBase:
            siteBaseValue = optarg;
            break;
        case kProxy:
            proxyValue = optarg;
            break;
        case kRetries:
            retriesValue = optarg;
            break;
        case kCookies:
            cookiesValue = optarg;
            break;
        case kWait:
            waitValue = optarg;
            break;
        case kLimitRate:
            rateValue = optarg;
            break;
        case kTimeout:
            timeoutValue = optarg;
            break;
        case kConnectTimeout:
            connectValue = optarg;
            break;
        case 'g':
            getUrlsSet = true;
            break;
        case 'i':
            inputFile = optarg;
            break;
        default:
            return BadUsage(program, UsageProblem(options, result, optopt,
                                                  argv[static_cast<std::size_t>(optind - 1)]));
        }
    }
    if (helpSet) {
        ParsedCommandLine parsed;
        parsed.out = HelpText(program);
        return parsed;
    }
    if (versionSet) {
        ParsedCommandLine parsed;
        parsed.out = program.name + " " + program.version + "\n";
        return parsed;
    }
    const std::vector<std::string> positional(argv.begin() + optind, argv.begin() + argc);
    Invocation invocation;
    if (inputFile) {
        if (positional.size() != 1)
            return BadUsage(program, positional.empty()
                                         ? Tr("expects FOLDER after --input-file")
                                         : Tr("expects only FOLDER with --input-file, no "
                                              "ALBUM_ADDRESS"));
    } else if (positional.size() != 2)
        return BadUsage(program,
                        positional.size() < 2
                            ? Tr("expects ALBUM_ADDRESS and FOLDER")
                            : Format(TrN("expects only ALBUM_ADDRESS and FOLDER, got %zu argument",
                                         "expects only ALBUM_ADDRESS and FOLDER, got %zu arguments",
                                         positional.size()),
                                     positional.size()));

    if (!inputFile) {
        invocation.album = TrimBlanks(positional[0]);
        if (!AlbumSiteBase(invocation.album))
            return BadUsage(program, Format(Tr("ALBUM_ADDRESS needs an http:// or https:// "
                                               "address with a host, such as %s"),
                                            program.albumExample.c_str()));
        if (program.albumProblem)
            if (const std::string problem = program.albumProblem(invocation.album);
                !problem.empty())
                return BadUsage(program, problem);
    }
    invocation.folder = positional.back();
    invocation.listOnly = getUrlsSet;
    invocation.skipExisting = skipSet;
    invocation.quiet = quietSet;
    invocation.verbose = verboseSet;
    if (siteBaseValue) {
        invocation.siteBase = SiteBaseOf(*siteBaseValue);
        if (!invocation.siteBase)
            return BadUsage(program, SiteBaseProblem("--site-base"));
    } else if (const std::optional<std::string> variable = SiteBaseVariable()) {
        invocation.siteBase = SiteBaseOf(*variable);
        if (!invocation.siteBase)
            return BadUsage(program, SiteBaseProblem(kSiteBaseVariable));
    }
    invocation.proxy = proxyValue;
    if (jobsValue) {
        const std::optional<int> n = NumberIn(*jobsValue, 1, kMaxJobs);
        if (!n)
            return BadUsage(program, NumberProblem("--jobs", 1, kMaxJobs));
        invocation.jobs = *n;
    }
    if (retriesValue) {
        const std::optional<int> n = NumberIn(*retriesValue, 0, kMaxRetries);
        if (!n)
            return BadUsage(program, NumberProblem("--retries", 0, kMaxRetries));
        invocation.retries = *n;
    }
    if (waitValue) {
        const auto wait = SecondsOf(*waitValue, false);
        if (!wait)
            return BadUsage(program, SecondsProblem("--wait", false));
        invocation.wait = *wait;
    }
    if (rateValue) {
        const std::optional<std::int64_t> rate = RateOf(*rateValue);
        if (!rate)
            return BadUsage(program, Format(Tr("%s needs a number of bytes per second above 0, "
                                               "such as 200k or 1.5M"),
                                            "--limit-rate"));
        invocation.limitRate = *rate;
    }
    for (const auto& [value, option, limit] :
         {std::tuple{&timeoutValue, "--timeout", &invocation.timeout},
          std::tuple{&connectValue, "--connect-timeout", &invocation.connectTimeout}}) {
        if (!*value)
            continue;
        *limit = SecondsOf(**value, true);
        if (!*limit)
            return BadUsage(program, SecondsProblem(option, true));
    }
    // Last, as the arguments are otherwise good: the file is read once, before any request.
    if (cookiesValue) {
        std::string problem;
        std::optional<std::vector<std::string>> lines = CookieLines(*cookiesValue, problem);
        if (!lines)
            return BadUsage(program, problem);
        invocation.cookies = std::move(*lines);
    }
    // Read last, so that standard input is not taken up by a command line that is refused.
    if (inputFile) {
        std::string problem;
        invocation.albumList = OpenAlbumList(*inputFile, problem);
        if (!invocation.albumList)
            return BadUsage(program, problem);
        invocation.inputFile = inputFile;
    }
    ParsedCommandLine parsed;
    parsed.invocation = std::move(invocation);
    return parsed;
}

} // namespace ag::cli
