/*
 * Turns a config file into a list of settings, one line at a time. Read with a path opens the file
 * and hands the descriptor to the other Read, which takes lines from a BoundedLineReader and
 * passes each to ParseLine. The first problem ends the reading, so the caller gets either the full
 * list or one problem, and no partial list. ParseLine knows nothing of line numbers; the reading
 * loop adds them.
 */
#include "common/cli/ConfigReader.h"

#include "common/cli/BoundedLineReader.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace ag::cli {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view WithoutBlanksAround(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

/// The quoted value that `text` starts (its '"' included) into `value`, or the problem.
std::optional<ConfigProblem::Kind> Unquoted(std::string_view text, std::string& value) {
    for (std::size_t at = 1; at < text.size(); ++at) {
        const char c = text[at];
        // A backslash escapes only a quote or another backslash: "a\"b" gives a"b, while "C:\dir"
        // keeps its backslash. The ++at consumes the escaped character too, so an escaped quote
        // cannot close the value.
        if (c == '\\' && at + 1 < text.size() && (text[at + 1] == '"' || text[at + 1] == '\\')) {
            value += text[++at];
        } else if (c == '"') {
            if (!WithoutBlanksAround(text.substr(at + 1)).empty())
                return ConfigProblem::Kind::AfterQuote;
            return std::nullopt;
        } else {
            value += c;
        }
    }
    return ConfigProblem::Kind::NoCloseQuote;
}

} // namespace

std::variant<std::optional<ConfigEntry>, ConfigProblem::Kind>
ConfigReader::ParseLine(std::string_view text) {
    text = WithoutBlanksAround(text);
    if (text.empty() || text.front() == '#')
        return std::nullopt;
    std::size_t end = 0;
    while (end < text.size() && !IsBlank(text[end]) && text[end] != '=')
        ++end;
    ConfigEntry entry;
    entry.name = std::string(text.substr(0, end));
    std::string_view rest = WithoutBlanksAround(text.substr(end));
    // Only the first "=" separates: "a = b=c" and "a b=c" both give the value "b=c".
    const bool equals = rest.starts_with('=');
    if (equals)
        rest = WithoutBlanksAround(rest.substr(1));
    // Separates a bare "name", whose value stays unset, from "name =", which goes on to get an
    // empty one.
    if (rest.empty() && !equals)
        return entry;
    std::string value;
    if (rest.starts_with('"')) {
        if (const auto problem = Unquoted(rest, value))
            return *problem;
    } else {
        value = std::string(rest);
    }
    entry.value = std::move(value);
    return entry;
}

ConfigReader::Outcome ConfigReader::Read(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ConfigProblem{ConfigProblem::Kind::Unreadable, 0, errno};
    // The outcome holds its own error number by now, so close cannot disturb it through errno.
    Outcome outcome = Read(fd);
    close(fd);
    return outcome;
}

ConfigReader::Outcome ConfigReader::Read(int fd) {
    BoundedLineReader reader(fd, kMaxConfigLineBytes);
    std::vector<ConfigEntry> entries;
    for (;;) {
        switch (reader.Next()) {
        case BoundedLineReader::Result::End:
            return entries;
        case BoundedLineReader::Result::Failed:
            return ConfigProblem{ConfigProblem::Kind::Unreadable, reader.LineNumber(),
                                 reader.Error()};
        case BoundedLineReader::Result::TooLong:
            return ConfigProblem{ConfigProblem::Kind::TooLong, reader.LineNumber(), 0};
        case BoundedLineReader::Result::Line:
            break;
        }
        auto parsed = ParseLine(reader.Text());
        if (const auto* kind = std::get_if<ConfigProblem::Kind>(&parsed))
            return ConfigProblem{*kind, reader.LineNumber(), 0};
        // An empty optional is a blank or comment line, which adds no entry.
        if (auto& entry = std::get<std::optional<ConfigEntry>>(parsed)) {
            entry->line = reader.LineNumber();
            entries.push_back(std::move(*entry));
        }
    }
}

} // namespace ag::cli
