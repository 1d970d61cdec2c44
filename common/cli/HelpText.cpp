/*
 * Builds the whole help text from the program's description, its option table and the constants in
 * limits, so that the names and numbers shown follow those sources. HelpText is the entry: it
 * takes a block from each helper, joins the blocks with fixed prose, and passes the result through
 * AsStandardStreamsShowIt and then FittedLines. The usage lines and the table of options are
 * wrapped word by word, while the prose brings its own line breaks. Flags in ProgramInfo choose
 * the passages in which programs differ.
 */
#include "common/cli/HelpText.h"

#include "common/cli/BoundedLineReader.h"
#include "common/cli/HelpLayout.h"
#include "common/cli/Messages.h"
#include "common/cli/OptionTable.h"
#include "common/cli/StandardStreams.h"
#include "common/core/Limits.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace ag::cli {

namespace {

/// The help's table of options and arguments, each text beside its name.
std::string OptionsBlock(const ProgramInfo& program) {
    // The rows are collected before any is laid out, since the widest name of both tables decides
    // where the texts start.
    std::vector<std::pair<std::string, std::string>> options;
    for (const OptionRow& option : OptionsOf(program)) {
        // An option without a short letter starts at its dashes; no blanks stand in for the
        // letter.
        std::string name = option.shortName ? std::string("-") + option.shortName + ", " : "";
        name += std::string("--") + option.longName;
        if (option.valueName)
            name += std::string(" <") + Tr(option.valueName) + ">";
        // The figures come from the option's row and are filled in after translation, so a changed
        // number needs no new translation. All three are passed for every row.
        options.emplace_back(std::move(name), Format(Tr(option.help), option.figures[0],
                                                     option.figures[1], option.figures[2]));
        // The negative form gets a row of its own right under its option, shown without a value
        // even when the option takes one.
        if (HasNoForm(option))
            options.emplace_back(
                std::string("--no-") + option.longName,
                // TRANSLATORS: an option, such as "--quiet".
                Format(Tr("Undo %s given in the config file or before on the command line."),
                       (std::string("--") + option.longName).c_str()));
    }
    // albumHelp goes in without a Tr here, so it has to be in the user's language already.
    const std::vector<std::pair<std::string, std::string>> arguments{
        // TRANSLATORS: the names of the two arguments, in capitals with no blank, as the usage
        // line and the texts of the help name them.
        {Tr("ALBUM_ADDRESS"), program.albumHelp},
        {Tr("FOLDER"), Tr("Folder for the photos; created with its missing parents. A leading "
                          "\"~/\" is the home folder.")}};
    // One width serves both tables, so their texts line up. It is measured in columns, since a
    // Cyrillic name has two bytes a letter and would push the texts too far right if bytes were
    // counted.
    std::size_t nameWidth = 0;
    for (const auto& [name, help] : options)
        nameWidth = std::max(nameWidth, Columns(name));
    for (const auto& [name, help] : arguments)
        nameWidth = std::max(nameWidth, Columns(name));
    // Two blanks stand before each name and two after the widest. With names of up to 20 columns
    // the texts start at column 24, and a name of 8 gets 24 - 2 - 8 = 14 blanks after it.
    // nameWidth covers every row, so that unsigned difference is at least 2 and cannot wrap
    // around.
    const std::size_t indent = 2 + nameWidth + 2;
    const auto rows = [&](const char* heading, const auto& table) {
        std::string text = std::string(heading) + ":\n";
        // The padded name already fills the line up to `indent`, so Wrapped counts from there and
        // hangs further lines below. The gap of two or more blanks is also what HangOf looks for
        // if FittedLines has to break such a row again.
        for (const auto& [name, help] : table)
            text += "  " + name + std::string(indent - 2 - Columns(name), ' ') +
                    Wrapped(help, indent, kHelpWidth) + "\n";
        return text;
    };
    return rows(Tr("Options"), options) + "\n" + rows(Tr("Arguments"), arguments);
}

/// The words of the usage line of one album, each option with its value.
std::vector<std::string> UsageWords(const ProgramInfo& program) {
    // An option and its value form one word, such as "[-j N]": WrappedWords splits no word, so the
    // blank inside does not become a line break.
    std::vector<std::string> words{program.name, "[-q]", "[-g]", "[-v]"};
    // The options above stand for every program; this one and -j depend on its flags.
    if (program.hasSkipOption)
        words.emplace_back("[--skip-existing]");
    if (program.hasJobsOption)
        words.push_back(std::string("[-j ") + Tr(kJobs.valueName) + "]");
    // The value names are used without the null check that OptionsBlock makes, so each of these
    // three rows needs one.
    for (const OptionRow& option : {kSiteBaseOption, kProxyOption, kRetriesOption})
        words.push_back(std::string("[--") + option.longName + " " + Tr(option.valueName) + "]");
    words.insert(words.end(), {Tr("ALBUM_ADDRESS"), Tr("FOLDER")});
    return words;
}

/// The words of the usage line of a list of albums.
std::vector<std::string> ListUsageWords(const ProgramInfo& program) {
    // The value name comes from the row of -i, so it matches the one in the table of options.
    return {program.name, "[" + std::string(Tr("options")) + "]", "-i", Tr(kInputFile.valueName),
            Tr("FOLDER")};
}

std::string Usage(const ProgramInfo& program) {
    const std::string heading = Tr("Usage:");
    // With "Usage:" the column is 7, six letters and a blank. The first usage line starts there
    // after the heading and the other three after `indent`, so a translated heading of another
    // width keeps them aligned.
    const std::size_t column = Columns(heading) + 1;
    const std::string indent(column, ' ');
    // A usage line that does not fit goes on under the word after the program's name.
    const auto line = [&](const std::vector<std::string>& words) {
        // For a program name of 9 columns at column 7, a wrapped line goes on at 7 + 9 + 1 = 17.
        return WrappedWords(words, column, column + Columns(program.name) + 1, kHelpWidth) + "\n";
    };
    // Only the two lines built from words are wrapped here. The last two are plain text, left for
    // FittedLines to break if a long name or a translation makes them too wide.
    return heading + " " + line(UsageWords(program)) + indent + line(ListUsageWords(program)) +
           indent + program.name + " -h | --help | -V | --version\n" + indent + program.name +
           "  " + Tr("(no arguments: opens the window)") + "\n";
}

/// The help's account of the config file.
std::string ConfigText(const ProgramInfo& program) {
    // The numbered %1$s puts the one argument into both paths. The lines under the heading all
    // start at column 2, which FittedLines takes as one paragraph: words that a long program name
    // pushes out move to the front of the next line instead of standing alone on one.
    return Format(
        Tr("Config file:\n"
           "  The options of $XDG_CONFIG_HOME/%1$s/config\n"
           "  (~/.config/%1$s/config when XDG_CONFIG_HOME is unset or empty),\n"
           "  or of --config FILE, count as written before the command line's, so the\n"
           "  command line wins; --no-config reads none. One option a line, its long name\n"
           "  whole and without dashes: \"name = value\", \"name value\", or \"name\" alone\n"
           "  for one that takes no value; blank lines and lines starting with \"#\" are\n"
           "  skipped; a value may be written in double quotes, with \\\" and \\\\ inside.\n"
           "  A relative path counts from the current folder. -h, -V, -g, -i, --config\n"
           "  and --no-config cannot stand there. A bad line is bad usage, named by the\n"
           "  file and its number, before any request.\n"),
        program.name.c_str());
}

/// `time` in whole seconds, for a %lld.
long long Seconds(std::chrono::milliseconds time) {
    // A fraction is dropped: 1500 ms shows as 1. The cast to long long is needed because the type
    // behind a duration differs between platforms, while %lld accepts just that one.
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(time).count());
}

/// The help's account of the ceilings that no site can raise. Each number is joined to its
/// unit by a no-break space, as a terminal that wraps the line must not part them.
std::string LimitsText(const ProgramInfo& program) {
    // Whole MiB, rounded down; an int, as the %d in both texts that show it expects.
    const int pageMiB = static_cast<int>(limits::kPageBytes / (1024 * 1024));
    // The arguments must keep the order and types of the placeholders: int for %d, long long for
    // %lld, std::size_t for %zu. kStall goes in twice, for the deadline of the header and for the
    // silence between bytes. kRetryTotal is printed as a bare count beside "minutes", so it must
    // count minutes. BreakOf cuts at plain blanks only, so FittedLines does not part a number from
    // its unit at a no-break space either.
    std::string text = Format(
        Tr("Limits:\n"
           "  An album gives at most its first %d photos (when it declares more, a line on\n"
           "  standard error says so, and the rest count as not stored). A photo larger\n"
           "  than %d\u00a0MiB is not stored (its line says so), and a page larger than\n"
           "  %d\u00a0MiB ends the job. A request has %lld\u00a0s to connect; the status line and\n"
           "  header of its answer, interim answers included, must be whole within %lld\u00a0s\n"
           "  of the request; %lld\u00a0s without a byte, or a body that brings less than\n"
           "  %d\u00a0KiB in %lld\u00a0s, fails it like a stall. With --retries, no try starts\n"
           "  once %lld\u00a0minutes have passed since the first. A line of an -i list may\n"
           "  have at most %zu\u00a0KiB, a line of a cookies file %zu\u00a0KiB; a longer one\n"
           "  is bad usage, before any request.\n"),
        limits::kAlbumPhotos, static_cast<int>(limits::kPhotoBytes / (1024 * 1024)), pageMiB,
        Seconds(limits::kConnect), Seconds(limits::kStall), Seconds(limits::kStall),
        static_cast<int>(limits::kLowSpeedBytes / 1024), Seconds(limits::kLowSpeedWindow),
        static_cast<long long>(limits::kRetryTotal.count()), limits::kListLineBytes / 1024,
        limits::kCookieLineBytes / 1024);
    // "Likewise" leans on the last sentence of the text above, that a longer line is bad usage, so
    // this line must follow it directly.
    text += Format(Tr("  A line of the config file may have at most %zu\u00a0KiB, likewise.\n"),
                   limits::kConfigLineBytes / 1024);
    // The space needed grows with N: if the page limit were 10 MiB, -j 4 could take up to 40 MiB
    // of the temporary folder.
    if (program.hasJobsOption)
        text +=
            Format(Tr("  With -j N, up to N page files of at most %d\u00a0MiB each are held in\n"
                      "  TMPDIR (else /tmp) at once.\n"),
                   pageMiB);
    return text;
}

} // namespace

// The blocks are joined in the order they are printed, then turned into what the streams can show,
// and fitted last; fitting first would let a character that widens push a line past kHelpWidth
// again. The rows of OptionsBlock are wrapped by then, so FittedLines leaves them alone unless
// that step widened them.
std::string HelpText(const ProgramInfo& program) {
    const std::string options = OptionsBlock(program);
    // The flag decides what the text says the site base covers: pages and photos, with only the
    // album number kept from the address, or the photos alone.
    const char* const from =
        program.pagesFromSiteBase
            ? Tr("Pages and photos come from the site of ALBUM_ADDRESS (its scheme, host and\n"
                 "port; of the rest only the album number is used), unless --site-base or\n"
                 "ALBUMGRAB_SITE_BASE names another.\n")
            : Tr("Photos come from the site of ALBUM_ADDRESS (its scheme, host and port), unless\n"
                 "--site-base or ALBUMGRAB_SITE_BASE names another.\n");
    // With readsErrorPages a page's error status does not end the job, so status 1 covers less.
    // Both texts keep the number at column 2 and the words at column 7, on further lines too:
    // FittedLines takes 7 as the hang and joins what it cuts off to the next line, which it could
    // not do with another indent.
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
               "number, file name, reason and address; when any photo was skipped, known to the\n"
               "download archive or not stored, the last line there says how many were stored,\n"
               "skipped, known (with --download-archive) and not stored.\n") +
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
            Tr("  XDG_CONFIG_HOME      The folder of the config file (see Config file).\n") + "\n" +
            ConfigText(program) + "\n" + LimitsText(program) + "\n" +
            Tr("Ctrl-C: the first one stops after the photo under way (with -j, after the\n"
               "photos under way), like the Cancel button, and says so; the second one stops at\n"
               "once and leaves no partial photo behind.\n") +
            "\n" +
            Tr("Exit status:\n"
               "  0    done: every photo was stored, skipped or known to the download archive\n") +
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
                limits::kAlbumPhotos)),
        kHelpWidth);
}

} // namespace ag::cli
