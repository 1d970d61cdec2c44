/*
 * Tells the first line of an HTTP answer from an ordinary header line, and splits it into a status
 * code and the text after the version.
 */
#include "common/transfer/StatusLine.h"

#include <strings.h>

namespace ag {

std::optional<StatusLine> StatusLine::Parse(std::string_view line) {
    if (line.size() < 5 || ::strncasecmp(line.data(), "HTTP/", 5) != 0)
        return std::nullopt;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ' ||
                             line.back() == '\t'))
        line.remove_suffix(1);
    StatusLine status;
    const auto space = line.find(' ');
    if (space == std::string_view::npos)
        return status;
    const auto rest = line.find_first_not_of(' ', space);
    if (rest == std::string_view::npos)
        return status;
    status.text = std::string(line.substr(rest));
    int digits = 0;
    for (const char c : status.text) {
        if (c < '0' || c > '9' || digits == 3)
            break;
        // Stopping at a fourth digit keeps the sum from overflowing, however long the run of
        // digits: "2000" leaves 200 here, which the check below turns back into 0.
        status.code = status.code * 10 + (c - '0');
        ++digits;
    }
    // A code is three digits and nothing more glued to them ("2000" is none).
    if (digits != 3 || (status.text.size() > 3 && status.text[3] != ' ' && status.text[3] != '\t'))
        status.code = 0;
    return status;
}

} // namespace ag
