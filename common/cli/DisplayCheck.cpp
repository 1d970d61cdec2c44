/*
 * Judges from environment values alone whether a window can open, and words the error lines for
 * when it cannot. The overloads that take pointers do the work; the short ones fetch the variables
 * with getenv, which gives null for an unset one, and pass them on. No display is contacted, so a
 * DISPLAY that names a dead server still counts as available.
 */
#include "common/cli/DisplayCheck.h"

#include "common/cli/Messages.h"

#include <cstdlib>
#include <string_view>
#include <utility>

namespace ag::cli {

namespace {

bool IsSet(const char* value) {
    return value && *value;
}

/// True for a platform entry (options already cut off) that talks to a display server.
bool NeedsDisplay(std::string_view entry) {
    return entry == "xcb" || entry.starts_with("wayland");
}

} // namespace

bool DisplayAvailable(const char* platform, const char* display, const char* waylandDisplay) {
    if (IsSet(display) || IsSet(waylandDisplay))
        return true;
    if (!IsSet(platform))
        return false;
    std::string_view rest = platform;
    for (;;) {
        const auto end = rest.find(';');
        // Without a further ";" `end` is npos, and substr then takes all that is left.
        std::string_view entry = rest.substr(0, end);
        entry = entry.substr(0, entry.find(':'));
        // One entry that needs no display is enough: with neither variable set, "xcb;offscreen"
        // passes over "xcb" and returns true at "offscreen". Empty entries, as in "xcb;;wayland",
        // decide nothing.
        if (!entry.empty() && !NeedsDisplay(entry))
            return true;
        if (end == std::string_view::npos)
            return false;
        // A trailing ";" leaves `rest` empty, and the next round ends with false.
        rest.remove_prefix(end + 1);
    }
}

bool DisplayAvailable() {
    return DisplayAvailable(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                            std::getenv("WAYLAND_DISPLAY"));
}

std::string NoDisplayLine(const std::string& program) {
    // TRANSLATORS: the program's name, twice.
    return Format(Tr("%s: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so the "
                     "window cannot open; the command line needs none: %s --help"),
                  program.c_str(), program.c_str()) +
           "\n";
}

std::string DisplayFailureLine(const std::string& program, const char* platform,
                               const char* display, const char* waylandDisplay) {
    std::string named;
    // IsSet also keeps a null value out of the string concatenation, which would be undefined.
    for (const auto& [name, value] :
         {std::pair{"QT_QPA_PLATFORM", platform}, std::pair{"DISPLAY", display},
          std::pair{"WAYLAND_DISPLAY", waylandDisplay}})
        if (IsSet(value))
            named += (named.empty() ? "" : ", ") + std::string(name) + "=" + value;
    // TRANSLATORS: the program's name, the display variables that are set ("DISPLAY=:99"), and
    // the program's name again.
    return Format(Tr("%s: the display cannot be opened (%s), so the window cannot open; the "
                     "command line needs none: %s --help"),
                  program.c_str(), named.c_str(), program.c_str()) +
           "\n";
}

std::string DisplayFailureLine(const std::string& program) {
    return DisplayFailureLine(program, std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                              std::getenv("WAYLAND_DISPLAY"));
}

} // namespace ag::cli
