#include "common/cli/CommandLineOptions.h"

#include "common/cli/BoundedLineReader.h"
#include "common/cli/ConfigArguments.h"
#include "common/cli/ErrorFile.h"
#include "common/cli/HelpText.h"
#include "common/cli/InputFiles.h"
#include "common/cli/Messages.h"
#include "common/cli/OptionTable.h"
#include "common/cli/OptionValues.h"
#include "common/cli/TerminalText.h"
#include "common/core/JobTexts.h"
#include "common/core/SiteBase.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <getopt.h>
#include <map>
#include <tuple>

namespace ag::cli {

namespace {

/// Bad usage as GNU tools report it: the problem after the program's name, then where to read
/// more.
ParsedCommandLine BadUsage(const ProgramInfo& program, const std::string& problem) {
    // The invocation stays unset, and that is what makes RunFromCommandLine print the texts and
    // return the status instead of starting a job.
    ParsedCommandLine parsed;
    parsed.exitStatus = 2;
    parsed.err = program.name + ": " + problem + "\n" +
                 Format(Tr("Try '%s --help' for more information."), program.name.c_str()) + "\n";
    return parsed;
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
    const auto offer = [&](const std::string& longName) {
        if (std::string_view(longName).starts_with(name))
            possibilities += " '--" + longName + "'";
    };
    for (const OptionRow& o : options) {
        offer(o.longName);
        if (HasNoForm(o))
            offer(std::string("no-") + o.longName);
    }
    if (!name.empty() && std::count(possibilities.begin(), possibilities.end(), ' ') > 1)
        return Format(Tr("option '%s' is ambiguous; possibilities:%s"), typed.c_str(),
                      possibilities.c_str());
    return Format(Tr("unrecognized option '%s'"), typed.c_str());
}

/// The usage problem of a site base given by `source` (an option or a variable).
std::string SiteBaseProblem(const char* source) {
    // TRANSLATORS: an option or a variable, then an example address.
    return Format(Tr("%s needs an http:// or https:// address of a host, such as %s"), source,
                  "http://127.0.0.1:8080");
}

/// The usage problem of `option`'s value, which must be a whole number from `low` to `high`.
std::string NumberProblem(const char* option, int low, int high) {
    // The limits are to be the ones that were given to NumberIn, or the message would state a
    // range other than the one applied.
    return Format(Tr("%s needs a whole number from %d to %d"), option, low, high);
}

/// The usage problem of `option`'s value, which must be seconds up to kMaxSeconds, 0 allowed
/// unless `aboveZero`.
std::string SecondsProblem(const char* option, bool aboveZero) {
    // `aboveZero` must match the flag passed to SecondsOf for the same option, as it selects which
    // range the message promises.
    return aboveZero ? Format(Tr("%s needs a number of seconds above 0 and up to %d, such as 2.5"),
                              option, kMaxSeconds)
                     : Format(Tr("%s needs a number of seconds from 0 to %d, such as 0.5"), option,
                              kMaxSeconds);
}

/// The usage problem of a --range list that PhotoRange::Parse refuses: what is wrong with it,
/// then the forms that it takes.
std::string RangeProblem(const PhotoRange::Problem& problem) {
    const std::string item = TerminalText(texts::Shortened(problem.item));
    std::string what;
    switch (problem.kind) {
    case PhotoRange::Problem::Kind::EmptyItem:
        what = Tr("--range has an empty item");
        break;
    case PhotoRange::Problem::Kind::Zero:
        // TRANSLATORS: the item of the list as typed.
        what = Format(Tr("--range counts photos from 1, not from 0: '%s'"), item.c_str());
        break;
    case PhotoRange::Problem::Kind::Reversed:
        what = Format(Tr("--range has a span that runs backwards: '%s'"), item.c_str());
        break;
    case PhotoRange::Problem::Kind::Malformed:
        what = Format(Tr("--range has an item that is no photo number and no span: '%s'"),
                      item.c_str());
        break;
    }
    return what + "; " +
           Tr("it takes photo numbers from 1 separated by commas: 5, 8-20, 20- (from 20 to the "
              "last), -10 (the first 10), such as 1-3,7,20-");
}

/// What getopt_long found in the arguments: each option given, by its id, with its value
/// (empty for one that takes none; of an option given twice, the last; none for one whose
/// "--no-" form came after it); the arguments that are no option, in order; or the problem of
/// bad usage.
struct GivenOptions {
    std::map<int, std::string> values;
    /// The config file's line of each value in `values` that the config file gave.
    std::map<int, std::int64_t> configLines;
    std::vector<std::string> positional;
    std::string problem; ///< empty unless the arguments are bad usage
    /// The option whose value ValueOf gave last: a problem found right after is that value's.
    mutable int lastAsked = 0;
};

/// Reads `arguments` with the words of a config file, `config`, placed before the command
/// line's own (after the program's name).
GivenOptions ReadOptions(const std::vector<OptionRow>& options,
                         const std::vector<std::string>& arguments,
                         const std::vector<ConfigWord>& config = {}) {
    std::string shortOptions = ":"; // ':' reports a missing value apart from an unknown option
    std::vector<option> longOptions;
    std::vector<std::string> noForms; // the names of the "--no-" forms, kept for getopt_long
    noForms.reserve(options.size());
    for (const OptionRow& o : options) {
        if (o.shortName) {
            shortOptions += o.shortName;
            if (o.valueName)
                shortOptions += ':';
        }
        longOptions.push_back(
            {o.longName, o.valueName ? required_argument : no_argument, nullptr, o.id});
        if (HasNoForm(o)) {
            noForms.push_back(std::string("no-") + o.longName);
            longOptions.push_back({noForms.back().c_str(), no_argument, nullptr, NoFormId(o.id)});
        }
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});

    // getopt_long reorders its array (options first) and keeps its state in globals: it gets a
    // copy, and starts afresh for every call.
    std::vector<std::string> words;
    words.reserve(arguments.size() + config.size());
    if (!arguments.empty())
        words.push_back(arguments.front());
    for (const ConfigWord& word : config)
        words.push_back(word.word);
    if (!arguments.empty())
        words.insert(words.end(), arguments.begin() + 1, arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());
    opterr = 0;
    optind = 0;
    GivenOptions given;
    // Every config word is one option, read before any other word: the n-th option read is
    // the n-th config word while there are any.
    for (std::size_t read = 0;; ++read) {
        const int result =
            getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
        if (result == -1)
            break;
        if (result == '?' || result == ':') {
            given.problem =
                UsageProblem(options, result, optopt, argv[static_cast<std::size_t>(optind - 1)]);
            return given;
        }
        const bool undo = result >= NoFormId(0);
        const int id = undo ? result - NoFormId(0) : result;
        given.configLines.erase(id);
        if (undo) {
            given.values.erase(id);
            continue;
        }
        given.values[id] = optarg ? optarg : "";
        if (read < config.size())
            given.configLines[id] = config[read].line;
    }
    given.positional.assign(argv.begin() + optind, argv.begin() + argc);
    return given;
}

/// The value of the option `id` in `given`, or nothing when it was not given.
std::optional<std::string> ValueOf(const GivenOptions& given, int id) {
    given.lastAsked = id;
    const auto found = given.values.find(id);
    if (found == given.values.end())
        return std::nullopt;
    return found->second;
}

/// The config file that the command line `given` asks for: that of --config, else
/// `defaultConfig`; nothing with --no-config.
std::optional<std::string> ConfigPath(const GivenOptions& given,
                                      const std::optional<std::string>& defaultConfig) {
    if (given.values.contains(kNoConfig))
        return std::nullopt;
    if (std::optional<std::string> named = ValueOf(given, kConfig))
        return named;
    return defaultConfig;
}

/// The words of the config file at `path` for `options`, none when the file does not exist and
/// is not `named` by --config; or the problem of bad usage.
std::vector<ConfigWord> ConfigWords(const std::vector<OptionRow>& options, const std::string& path,
                                    bool named, std::string& problem) {
    const ConfigReader::Outcome read = ConfigReader::Read(path);
    if (const auto* failure = std::get_if<ConfigProblem>(&read)) {
        const bool absent = failure->kind == ConfigProblem::Kind::Unreadable &&
                            failure->line == 0 &&
                            (failure->error == ENOENT || failure->error == ENOTDIR);
        if (!named && absent)
            return {};
        problem = ConfigProblemText(path, *failure);
        return {};
    }
    ConfigArguments arguments =
        ConfigArgumentsOf(options, std::get<std::vector<ConfigEntry>>(read));
    if (!arguments.problem.empty())
        problem = AtConfigLine(path, arguments.problemLine, arguments.problem);
    return std::move(arguments.words);
}

/// Checks the arguments that are no option against the form that `inputFile` picks, and takes
/// ALBUM_ADDRESS and FOLDER into `invocation`: the problem of bad usage, or empty.
std::string TakePositional(const ProgramInfo& program, const std::vector<std::string>& positional,
                           bool inputFile, Invocation& invocation) {
    if (inputFile) {
        if (positional.size() != 1)
            return positional.empty() ? Tr("expects FOLDER after --input-file")
                                      : Tr("expects only FOLDER with --input-file, no "
                                           "ALBUM_ADDRESS");
    } else if (positional.size() != 2)
        return positional.size() < 2
                   ? Tr("expects ALBUM_ADDRESS and FOLDER")
                   : Format(TrN("expects only ALBUM_ADDRESS and FOLDER, got %zu argument",
                                "expects only ALBUM_ADDRESS and FOLDER, got %zu arguments",
                                positional.size()),
                            positional.size());
    if (!inputFile) {
        invocation.album = TrimBlanks(positional[0]);
        if (!AlbumSiteBase(invocation.album))
            return Format(Tr("ALBUM_ADDRESS needs an http:// or https:// "
                             "address with a host, such as %s"),
                          program.albumExample.c_str());
        if (program.albumProblem)
            if (std::string problem = program.albumProblem(invocation.album); !problem.empty())
                return problem;
    }
    invocation.folder = positional.back();
    return {};
}

/// Checks the values of the options in `given` and takes them into `invocation`, the files of
/// --cookies and --input-file last: the problem of bad usage, or empty.
std::string TakeValues(const ProgramInfo& program, const GivenOptions& given,
                       Invocation& invocation) {
    const auto set = [&](int id) { return given.values.contains(id); };
    invocation.listOnly = set('g');
    invocation.skipExisting = set(kSkipExisting);
    invocation.writeInfoJson = set(kWriteInfoJson) && !invocation.listOnly;
    invocation.quiet = set('q');
    invocation.verbose = set('v');
    if (const auto value = ValueOf(given, kSiteBase)) {
        invocation.siteBase = SiteBaseOf(*value);
        if (!invocation.siteBase)
            return SiteBaseProblem("--site-base");
    } else if (const std::optional<std::string> variable = SiteBaseVariable()) {
        invocation.siteBase = SiteBaseOf(*variable);
        if (!invocation.siteBase)
            return SiteBaseProblem(kSiteBaseVariable);
    }
    invocation.proxy = ValueOf(given, kProxy);
    for (const auto& [id, option, low, high, number] :
         {std::tuple{int{'j'}, "--jobs", 1, kMaxWidth, &invocation.width},
          std::tuple{int{kRetries}, "--retries", 0, kMaxRetries, &invocation.retries}}) {
        if (const auto value = ValueOf(given, id)) {
            const std::optional<int> n = NumberIn(*value, low, high);
            if (!n)
                return NumberProblem(option, low, high);
            *number = *n;
        }
    }
    if (const auto value = ValueOf(given, kWait)) {
        const auto wait = SecondsOf(*value, false);
        if (!wait)
            return SecondsProblem("--wait", false);
        invocation.wait = *wait;
    }
    if (const auto value = ValueOf(given, kLimitRate)) {
        const std::optional<std::int64_t> rate = RateOf(*value);
        if (!rate)
            return Format(Tr("%s needs a number of bytes per second above 0, "
                             "such as 200k or 1.5M"),
                          "--limit-rate");
        invocation.limitRate = *rate;
    }
    for (const auto& [id, option, limit] :
         {std::tuple{int{kTimeout}, "--timeout", &invocation.timeout},
          std::tuple{int{kConnectTimeout}, "--connect-timeout", &invocation.connectTimeout}}) {
        if (const auto value = ValueOf(given, id)) {
            *limit = SecondsOf(*value, true);
            if (!*limit)
                return SecondsProblem(option, true);
        }
    }
    if (const auto value = ValueOf(given, kRange)) {
        std::variant<PhotoRange, PhotoRange::Problem> range = PhotoRange::Parse(*value);
        if (const auto* refused = std::get_if<PhotoRange::Problem>(&range))
            return RangeProblem(*refused);
        invocation.range = std::get<PhotoRange>(std::move(range));
    }
    invocation.errorFile = ValueOf(given, kErrorFile);
    // A listing writes no error file.
    if (invocation.errorFile && !invocation.listOnly)
        if (const int error = ErrorFile(*invocation.errorFile).Check(); error != 0)
            // TRANSLATORS: the file as given, then the system's reason.
            return Format(Tr("cannot append to the error file '%s': %s"),
                          TerminalText(*invocation.errorFile).c_str(), std::strerror(error));
    if (const auto value = ValueOf(given, kDownloadArchive)) {
        if (value->empty())
            return Format(Tr("%s needs the name of a file"), "--download-archive");
        invocation.downloadArchive = value;
    }
    if (const auto value = ValueOf(given, 'A')) {
        const std::optional<int> n = NumberIn(*value, 1, limits::kAlbumPhotos);
        if (!n)
            return NumberProblem("--abort", 1, limits::kAlbumPhotos);
        if (!invocation.downloadArchive && !invocation.skipExisting)
            return program.hasSkipOption
                       ? Format(Tr("%s needs %s or %s"), "--abort", "--download-archive",
                                "--skip-existing")
                       : Format(Tr("%s needs %s"), "--abort", "--download-archive");
        invocation.abortAfter = *n;
    }
    std::string problem;
    // Last, as the arguments are otherwise good: the file is read once, before any request.
    if (const auto value = ValueOf(given, kCookies)) {
        std::optional<std::vector<std::string>> lines = CookieLines(*value, problem);
        if (!lines)
            return problem;
        invocation.cookies = std::move(*lines);
    }
    // Read last, so that standard input is not taken up by a command line that is refused.
    if (const auto value = ValueOf(given, 'i')) {
        invocation.albumList = OpenAlbumList(*value, problem);
        if (!invocation.albumList)
            return problem;
        invocation.inputFile = value;
    }
    return {};
}

/// The problem of a value that the config file at `path` gave in `given`, named at its line;
/// empty when TakeValues finds none, or finds one that is no value of the file's (of the
/// environment, say).
std::string ConfigValueProblem(const ProgramInfo& program, const GivenOptions& given,
                               Invocation& invocation, const std::string& path) {
    const std::string problem = TakeValues(program, given, invocation);
    const auto line = given.configLines.find(given.lastAsked);
    if (problem.empty() || line == given.configLines.end())
        return {};
    return AtConfigLine(path, line->second, problem);
}

} // namespace

ParsedCommandLine ParseCommandLine(const ProgramInfo& program,
                                   const std::vector<std::string>& arguments,
                                   const std::optional<std::string>& defaultConfig) {
    const std::vector<OptionRow> options = OptionsOf(program);
    const GivenOptions commandLine = ReadOptions(options, arguments);
    if (!commandLine.problem.empty())
        return BadUsage(program, commandLine.problem);
    ParsedCommandLine parsed;
    if (commandLine.values.contains('h')) {
        parsed.out = HelpText(program);
        return parsed;
    }
    if (commandLine.values.contains('V')) {
        parsed.out = program.name + " " + program.version + "\n";
        return parsed;
    }
    std::string problem;
    const std::optional<std::string> configPath = ConfigPath(commandLine, defaultConfig);
    const std::vector<ConfigWord> config =
        configPath
            ? ConfigWords(options, *configPath, commandLine.values.contains(kConfig), problem)
            : std::vector<ConfigWord>{};
    if (!problem.empty())
        return BadUsage(program, problem);
    // Every value of the config file is checked, one that the command line replaces too.
    if (!config.empty()) {
        Invocation unused;
        const GivenOptions alone = ReadOptions(options, {arguments.front()}, config);
        if (const std::string bad = ConfigValueProblem(program, alone, unused, *configPath);
            !bad.empty())
            return BadUsage(program, bad);
    }
    const GivenOptions given =
        config.empty() ? commandLine : ReadOptions(options, arguments, config);
    Invocation invocation;
    problem = TakePositional(program, given.positional, given.values.contains('i'), invocation);
    if (problem.empty())
        problem = TakeValues(program, given, invocation);
    if (const auto line = given.configLines.find(given.lastAsked);
        !problem.empty() && line != given.configLines.end())
        problem = AtConfigLine(*configPath, line->second, problem);
    if (!problem.empty())
        return BadUsage(program, problem);
    parsed.invocation = std::move(invocation);
    return parsed;
}

} // namespace ag::cli
