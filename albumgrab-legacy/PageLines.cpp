#include "PageLines.h"

#include "Exceptions.h"

#include <fstream>
#include <iterator>

namespace legacy {

ag::StringList SplitLines(std::string_view text) {
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);
    ag::StringList lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.Add(std::string(text.substr(start)));
            break;
        }
        lines.Add(std::string(text.substr(start, end - start)));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
    return lines;
}

ag::StringList ReadPageLines(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw ag::Exception("Cannot open file " + path);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    if (file.bad())
        throw ag::Exception("Cannot read file " + path);
    return SplitLines(text);
}

} // namespace legacy
