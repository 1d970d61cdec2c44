#pragma once

#include "common/core/Limits.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ag::cli {

/// The longest line of a config file that is read, in bytes, its line end not counted.
inline constexpr std::size_t kMaxConfigLineBytes = limits::kConfigLineBytes;

/// One setting of a config file, as its line wrote it: "name = value", "name value" or a bare
/// "name". Nothing is known yet of whether the name is an option.
struct ConfigEntry {
    std::int64_t line = 0; ///< its line's number, from 1
    std::string name;
    std::optional<std::string> value; ///< nothing for a bare name
    bool operator==(const ConfigEntry&) const = default;
};

/// Why a config file, or one of its lines, cannot be read.
struct ConfigProblem {
    enum class Kind {
        Unreadable,   ///< the file cannot be opened or read: error says why
        TooLong,      ///< the line is longer than kMaxConfigLineBytes
        NoCloseQuote, ///< a value opened with '"' has no closing '"'
        AfterQuote,   ///< text other than blanks follows a quoted value's closing '"'
    };
    Kind kind = Kind::Unreadable;
    std::int64_t line = 0; ///< the line's number; 0 when the file cannot be opened
    int error = 0;         ///< the system's error number, for Unreadable
    bool operator==(const ConfigProblem&) const = default;
};

/// Reads a config file, in the manner of curl's .curlrc and wget's .wgetrc: one setting a line,
/// the name first, then blanks or an "=" with blanks around it, then the value. Blank lines and
/// lines whose first character other than a blank is "#" are skipped. A value that starts with
/// '"' ends at the next '"' that no backslash escapes, "\"" and "\\" inside it standing for '"'
/// and '\' (any other backslash stands for itself), and only blanks may follow it; any other
/// value is the rest of the line without its trailing blanks, "#" included. "name =" gives an
/// empty value. Blanks are spaces and tabs. Lines are read within kMaxConfigLineBytes each
/// (BoundedLineReader: "\r\n" line ends and a byte order mark at the start are taken).
class ConfigReader {
public:
    using Outcome = std::variant<std::vector<ConfigEntry>, ConfigProblem>;

    /// The settings of the file at `path`, in file order, or the first problem found.
    static Outcome Read(const std::string& path);
    /// The same from the descriptor `fd`, read from where it stands (not owned, not closed).
    static Outcome Read(int fd);

    /// The setting of one line (its `line` field 0), nothing for a line to skip, or the kind
    /// of its problem.
    static std::variant<std::optional<ConfigEntry>, ConfigProblem::Kind>
    ParseLine(std::string_view text);
};

} // namespace ag::cli
