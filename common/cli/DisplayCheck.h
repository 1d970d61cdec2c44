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

} // namespace ag::cli
