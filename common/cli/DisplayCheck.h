#pragma once

#include <string>

namespace ag::cli {

/// Whether the window toolkit has a display to open, judged from its environment before it
/// is started (it aborts the process when it finds none). `platform` is QT_QPA_PLATFORM,
/// `display` DISPLAY and `waylandDisplay` WAYLAND_DISPLAY; nullptr or "" for unset. A
/// platform list (entries split by ";", options after ":") made only of X11 ("xcb") and
/// Wayland ("wayland...") entries, or no platform at all (the toolkit then picks one of
/// those), needs DISPLAY or WAYLAND_DISPLAY; any other platform (offscreen, vnc, eglfs...)
/// needs neither.
bool DisplayAvailable(const char* platform, const char* display, const char* waylandDisplay);

/// The same, read from the process's environment.
bool DisplayAvailable();

/// The one line a program started without arguments prints when no display is found:
/// it says so and points at the command line ("<program> --help"); in the user's language.
std::string NoDisplayLine(const std::string& program);

/// The one line the window program prints when the toolkit cannot open the display or the
/// platform that its environment names (a display with no server, an unknown platform):
/// "<program>: the display cannot be opened (<variables>), so the window cannot open; the
/// command line needs none: <program> --help", where <variables> lists those of
/// QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY that are set and not empty, in that order, as
/// "NAME=value" joined by ", ". Arguments as for DisplayAvailable.
std::string DisplayFailureLine(const std::string& program, const char* platform,
                               const char* display, const char* waylandDisplay);

/// The same, read from the process's environment.
std::string DisplayFailureLine(const std::string& program);

} // namespace ag::cli
