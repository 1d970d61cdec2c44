/*
 * Turns config file entries into command-line words, each paired with the line it came from, after
 * checking its name against the option table. Named looks a name up, WordOf judges one entry and
 * builds its word, and ConfigArgumentsOf goes through the entries in order until one fails. The
 * other functions work out the default config path and word the messages about a config file, with
 * the file and line in front where a line is known.
 */
#include "common/cli/ConfigArguments.h"

#include "common/cli/Messages.h"
#include "common/cli/TerminalText.h"
#include "common/core/AddressPassword.h"
#include "common/core/JobTexts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string_view>
#include <unistd.h>

namespace ag::cli {

namespace {

/// A name as a message shows it: Shortened, its passwords hidden, escaped.
std::string Shown(const std::string& name) {
    return TerminalText(texts::Shortened(WithoutPasswords(name)));
}

/// The option that `name` names in `options`, or nullptr; `noForm` tells whether by its
/// "no-" form.
const OptionRow* Named(const std::vector<OptionRow>& options, std::string_view name, bool& noForm) {
    // Compares whole names, so the shortened forms the command line takes are not found here. The
    // pointer returned points into `options`.
    const auto named = [&](std::string_view wanted) -> const OptionRow* {
        const auto found = std::find_if(options.begin(), options.end(),
                                        [&](const OptionRow& o) { return wanted == o.longName; });
        return found == options.end() ? nullptr : &*found;
    };
    noForm = false;
    // The name as written goes first, so an option whose own name starts with "no-" is found as
    // itself, with noForm false.
    if (const OptionRow* row = named(name))
        return row;
    const OptionRow* undone = name.starts_with("no-") ? named(name.substr(3)) : nullptr;
    noForm = undone && HasNoForm(*undone);
    return noForm ? undone : nullptr;
}

/// The word of `entry` into `word`, or why it cannot stand in a config file.
std::string WordOf(const std::vector<OptionRow>& options, const ConfigEntry& entry,
                   std::string& word) {
    const std::string& name = entry.name;
    bool noForm = false;
    const OptionRow* row = Named(options, name, noForm);
    if (!row) {
        // A name of dashes alone, or an empty one, makes the search return npos; the min turns
        // that into the size, so substr gives an empty text instead of throwing.
        const std::string bare = name.substr(std::min(name.find_first_not_of('-'), name.size()));
        if (bare != name && Named(options, bare, noForm))
            // TRANSLATORS: a name as the config file wrote it, then the same without dashes.
            return Format(Tr("write '%s' without its dashes, as '%s'"), Shown(name).c_str(),
                          bare.c_str());
        // TRANSLATORS: a name as the config file wrote it.
        return Format(Tr("unknown option '%s' (names are written whole, without dashes)"),
                      Shown(name).c_str());
    }
    if (!row->inConfig)
        return Format(Tr("'%s' cannot stand in a config file"), name.c_str());
    const bool takesValue = row->valueName && !noForm;
    // A value that is present but empty passes: "proxy" with an empty value becomes "--proxy=".
    if (takesValue && !entry.value)
        return Format(Tr("option '%s' requires an argument"), name.c_str());
    if (!takesValue && entry.value)
        return Format(Tr("option '%s' doesn't allow an argument"), name.c_str());
    // Joining with "=" keeps name and value in one word, so a value starting with "-" cannot be
    // taken for an option: "retries" with "5" gives "--retries=5".
    word = "--" + name + (entry.value ? "=" + *entry.value : "");
    return {};
}

} // namespace

ConfigArguments ConfigArgumentsOf(const std::vector<OptionRow>& options,
                                  const std::vector<ConfigEntry>& entries) {
    ConfigArguments arguments;
    for (const ConfigEntry& entry : entries) {
        std::string word;
        arguments.problem = WordOf(options, entry, word);
        if (!arguments.problem.empty()) {
            arguments.problemLine = entry.line;
            // The words already built are dropped, so a result with a problem never carries half a
            // file's settings.
            arguments.words.clear();
            return arguments;
        }
        arguments.words.push_back({std::move(word), entry.line});
    }
    return arguments;
}

std::optional<std::string> DefaultConfigPath(const std::string& program) {
    std::string base;
    // A relative or empty XDG_CONFIG_HOME is ignored, as if unset.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        // Without a usable HOME, the user database gives the home folder; a user it doesn't know
        // leaves no path at all.
        if (!home || !*home) {
            const passwd* user = getpwuid(getuid());
            home = user ? user->pw_dir : nullptr;
        }
        if (!home || !*home)
            return std::nullopt;
        base = std::string(home) + "/.config";
    }
    return base + "/" + program + "/config";
}

std::string AtConfigLine(const std::string& path, std::int64_t line, const std::string& problem) {
    // Only the path is escaped here; `problem` goes in unchanged, so its caller must have escaped
    // any file text in it.
    return TerminalText(path) + ":" + std::to_string(line) + ": " + problem;
}

std::string ConfigProblemText(const std::string& path, const ConfigProblem& problem) {
    switch (problem.kind) {
    case ConfigProblem::Kind::Unreadable:
        if (problem.line == 0)
            // TRANSLATORS: the file, then the system's reason.
            return Format(Tr("cannot read the config file '%s': %s"), TerminalText(path).c_str(),
                          std::strerror(problem.error));
        return AtConfigLine(path, problem.line, std::strerror(problem.error));
    case ConfigProblem::Kind::TooLong:
        return AtConfigLine(path, problem.line,
                            Format(Tr("the line is longer than %zu bytes"), kMaxConfigLineBytes));
    case ConfigProblem::Kind::NoCloseQuote:
        return AtConfigLine(path, problem.line, Tr("the value has no closing '\"'"));
    case ConfigProblem::Kind::AfterQuote:
        return AtConfigLine(path, problem.line, Tr("text follows the value's closing '\"'"));
    }
    return {};
}

} // namespace ag::cli
