#include "common/cli/CommandLineOptions.h"

#include "common/core/SiteBase.h"

#include <QCommandLineParser>
#include <QUrl>

#include <cstdlib>

namespace ag::cli {

namespace {

std::string UsageLine(const ProgramInfo& program) {
    return program.name + " [-q]" + (program.hasSkipOption ? " [--skip-existing]" : "") +
           (program.hasJobsOption ? " [-j N]" : "") +
           " [--site-base URL] [--proxy URL] [--retries N] ALBUM_ADDRESS FOLDER";
}

std::string Usage(const ProgramInfo& program) {
    return "Usage: " + UsageLine(program) + "\n       " + program.name +
           " -h | --help | -V | --version\n       " + program.name +
           "  (no arguments: opens the window)\n";
}

ParsedCommandLine BadUsage(const ProgramInfo& program, const std::string& problem) {
    ParsedCommandLine parsed;
    parsed.exitStatus = 2;
    parsed.err = program.name + ": " + problem + "\nUsage: " + UsageLine(program) + "\nTry '" +
                 program.name + " --help' for more information.\n";
    return parsed;
}

std::string HelpText(const ProgramInfo& program, const QCommandLineParser& parser) {
    // Qt's option list, without its own usage line (which names the executable's full path).
    QString options = parser.helpText();
    const qsizetype start = options.indexOf(QStringLiteral("Options:"));
    if (start >= 0)
        options = options.mid(start);
    const std::string from = program.pagesFromSiteBase ? "pages and photos" : "photos";
    return Usage(program) + "\n" +
           "Downloads every photo of an album into FOLDER without a window, as the window's\n"
           "Download button does. Status texts go to standard error (on a terminal as one\n"
           "line with a progress bar); the final status is printed alone on standard output.\n"
           "Each photo that is not stored gets a line of its own on standard error, with its\n"
           "number, file name, reason and address; when any photo was skipped or not stored,\n"
           "the last line there says how many were stored, skipped and not stored.\n"
           "The " +
           from +
           " come from the site base; a line on standard error says\n"
           "where, before the job starts, when ALBUM_ADDRESS names another host and no\n"
           "site base was given.\n\n" +
           options.toStdString() +
           "\nEnvironment:\n"
           "  ALBUMGRAB_SITE_BASE  Scheme and host of the photo-hosting site, for the window\n"
           "                       and the command line (built in: " +
           program.siteBase +
           ");\n"
           "                       --site-base wins over it.\n"
           "  http_proxy, https_proxy, all_proxy, no_proxy\n"
           "                       As in curl: the proxy for http addresses, for https\n"
           "                       addresses, for any address these leave without one, and\n"
           "                       the hosts that go direct. Upper-case names count when the\n"
           "                       lower-case ones are unset, but HTTP_PROXY never does.\n"
           "                       For the window and the command line; --proxy wins over\n"
           "                       the first three.\n"
           "  TERM                 \"dumb\" prints each status as a line of its own on a\n"
           "                       terminal too.\n"
           "  HOME                 The home folder that a FOLDER starting with \"~/\" names.\n"
           "  DISPLAY, WAYLAND_DISPLAY\n"
           "                       The display for the window (no arguments); the command\n"
           "                       line needs none.\n"
           "\nCtrl-C: the first one stops after the photo under way, like the Cancel button,\n"
           "and says so; the second one stops at once and leaves no partial photo behind.\n"
           "\nExit status:\n"
           "  0    done: every photo was stored or skipped\n"
           "  1    a failure ended the job (the folder cannot be made or written, a page\n"
           "       cannot be fetched, ...)\n"
           "  2    bad usage\n"
           "  3    the album page gave no photo count or no photo link\n"
           "  4    the job ran to its end, but some photos were not stored\n"
           "  130  stopped with Ctrl-C\n"
           "  143  stopped by SIGTERM\n"
           "  129  stopped by SIGHUP\n";
}

/// The scheme and host of an http or https address, or nothing when `text` is not one.
std::optional<std::string> SiteBaseOf(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty() ||
        !url.userInfo().isEmpty() || (!url.path().isEmpty() && url.path() != "/") ||
        url.hasQuery() || url.hasFragment())
        return std::nullopt;
    std::string base = text.toStdString();
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

} // namespace

ParsedCommandLine ParseCommandLine(const ProgramInfo& program, const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption help({"h", "help"}, "Show this help and exit.");
    const QCommandLineOption version({"V", "version"}, "Print the program's name and version.");
    const QCommandLineOption quiet(
        {"q", "quiet"},
        "Show no status texts and no progress; photos that were not stored, the last counts "
        "and the final status are still shown.");
    const QCommandLineOption skip(
        "skip-existing",
        "Do not touch files already downloaded: a photo whose file is already in FOLDER is "
        "not fetched again.");
    const QCommandLineOption siteBase(
        "site-base",
        "Scheme and host of the photo-hosting site, such as http://127.0.0.1:8080; wins over "
        "ALBUMGRAB_SITE_BASE.",
        "URL");
    const QCommandLineOption proxy(
        "proxy",
        "Proxy for every request, such as http://127.0.0.1:3128; wins over http_proxy, "
        "https_proxy and all_proxy (no_proxy still applies); --proxy \"\" turns proxies off.",
        "URL");
    const QCommandLineOption retries(
        "retries",
        "Try a page or photo that failed for a passing reason (an answer 5xx or 429, a "
        "connection refused, reset or dropped, a stall) up to N times more, after 1, 2, 4 ... "
        "s (at most 30 s; a Retry-After of up to 60 s is waited for). Other failures are not "
        "retried. Default 0.",
        "N");
    const QCommandLineOption jobs(
        {"j", "jobs"},
        "Fetch up to N photos at once (1 to 16), over up to N connections; default 1, one "
        "after another as the window does. Names and files are those of a run with 1.",
        "N");
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(quiet);
    if (program.hasSkipOption)
        parser.addOption(skip);
    if (program.hasJobsOption)
        parser.addOption(jobs);
    parser.addOption(siteBase);
    parser.addOption(proxy);
    parser.addOption(retries);
    parser.addPositionalArgument("ALBUM_ADDRESS", QString::fromStdString(program.albumHelp));
    parser.addPositionalArgument(
        "FOLDER",
        "Folder for the photos; created with its missing parents. A leading \"~/\" is the home "
        "folder.");

    if (!parser.parse(arguments))
        return BadUsage(program, parser.errorText().toStdString());
    if (parser.isSet(help)) {
        ParsedCommandLine parsed;
        parsed.out = HelpText(program, parser);
        return parsed;
    }
    if (parser.isSet(version)) {
        ParsedCommandLine parsed;
        parsed.out = program.name + " " + program.version + "\n";
        return parsed;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 2)
        return BadUsage(program, positional.size() < 2
                                     ? "expects ALBUM_ADDRESS and FOLDER"
                                     : "expects only ALBUM_ADDRESS and FOLDER, got " +
                                           std::to_string(positional.size()) + " arguments");

    Invocation invocation;
    invocation.album = positional[0].toStdString();
    invocation.folder = positional[1].toStdString();
    invocation.skipExisting = program.hasSkipOption && parser.isSet(skip);
    invocation.quiet = parser.isSet(quiet);
    invocation.siteBase = SiteBaseFromEnvironment(program.siteBase);
    const char* variable = std::getenv(kSiteBaseVariable);
    invocation.siteBaseGiven = variable && *variable;
    if (parser.isSet(siteBase)) {
        invocation.siteBaseGiven = true;
        const std::optional<std::string> base = SiteBaseOf(parser.value(siteBase));
        if (!base)
            return BadUsage(program, "--site-base needs an http:// or https:// address of a "
                                     "host, such as http://127.0.0.1:8080");
        invocation.siteBase = *base;
    }
    if (parser.isSet(proxy))
        invocation.proxy = parser.value(proxy).toStdString();
    if (program.hasJobsOption && parser.isSet(jobs)) {
        bool number = false;
        const int n = parser.value(jobs).toInt(&number);
        if (!number || n < 1 || n > kMaxJobs)
            return BadUsage(program,
                            "--jobs needs a whole number from 1 to " + std::to_string(kMaxJobs));
        invocation.jobs = n;
    }
    if (parser.isSet(retries)) {
        bool number = false;
        const int n = parser.value(retries).toInt(&number);
        if (!number || n < 0 || n > kMaxRetries)
            return BadUsage(program, "--retries needs a whole number from 0 to " +
                                         std::to_string(kMaxRetries));
        invocation.retries = n;
    }
    ParsedCommandLine parsed;
    parsed.invocation = std::move(invocation);
    return parsed;
}

} // namespace ag::cli
