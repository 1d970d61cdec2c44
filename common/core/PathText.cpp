/*
 * Both functions work on the path's text alone, without asking the file system, so a symbolic link
 * before ".." is not resolved.
 */
#include "common/core/PathText.h"

#include <vector>

namespace ag {

std::string LexicallyNormal(std::string_view path) {
    if (path.empty())
        return {};
    const bool rooted = path.front() == '/';
    std::vector<std::string_view> names;
    // True when a separator follows the last name kept.
    bool trailing = false;
    std::size_t start = 0;
    // A path ending in '/' gives one last empty name; start then passes size() and the loop ends.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view name = path.substr(start, end - start);
        const bool separatorFollows = end < path.size();
        start = end + 1;
        if (name.empty()) {
            if (separatorFollows && !names.empty() && names.back() != "..")
                trailing = true;
            continue;
        }
        if (name == ".") {
            trailing = !names.empty() && names.back() != "..";
            continue;
        }
        if (name == "..") {
            // "a/b/.." drops b and becomes "a/"; with no name to drop, ".." stays in a relative
            // path but vanishes at the root: "/.." gives "/".
            if (!names.empty() && names.back() != "..") {
                names.pop_back();
                trailing = !names.empty() && names.back() != "..";
            } else if (!rooted) {
                names.push_back(name);
                trailing = false;
            }
            continue;
        }
        names.push_back(name);
        trailing = separatorFollows;
    }
    std::string normal = rooted ? "/" : "";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            normal += '/';
        normal += names[i];
    }
    if (trailing && !names.empty())
        normal += '/';
    // "a/.." leaves no names and gives ".".
    return normal.empty() ? "." : normal;
}

std::string ParentPath(std::string_view path) {
    const std::size_t last = path.rfind('/');
    if (last == std::string_view::npos)
        return {};
    // "/a" gives "/", not an empty text; "a/b/" gives "a/b".
    return std::string(path.substr(0, last == 0 ? 1 : last));
}

} // namespace ag
