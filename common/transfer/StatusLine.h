#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ag {

/// The first line of an HTTP answer ("HTTP/1.1 404 Not Found").
struct StatusLine {
    /// The three digits after the version; 0 when the line has none there.
    int code = 0;
    /// The line without its first word and its line end: the code and the reason phrase as
    /// the server sent them ("404 Not Found"); empty when nothing follows the version.
    std::string text;

    /// Nothing when `line` does not begin with "HTTP/" (case ignored): it is then a header
    /// line, not the start of an answer. Leading spaces before the code are skipped.
    static std::optional<StatusLine> Parse(std::string_view line);
};

} // namespace ag
