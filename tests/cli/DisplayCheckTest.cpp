#include "common/cli/DisplayCheck.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct DisplayCase {
    const char* name;
    const char* platform; ///< QT_QPA_PLATFORM, nullptr for unset
    const char* display;
    const char* waylandDisplay;
    bool available;
};

using agtest::PrintTo;

class DisplayCheck : public testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayCheck, TellsWhetherTheWindowCanOpen) {
    const DisplayCase& c = GetParam();
    EXPECT_EQ(ag::cli::DisplayAvailable(c.platform, c.display, c.waylandDisplay), c.available);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayCheck,
    testing::Values(
        DisplayCase{"NothingSet", nullptr, nullptr, nullptr, false},
        DisplayCase{"EmptyValues", "", "", "", false},
        DisplayCase{"X11", nullptr, ":0", nullptr, true},
        DisplayCase{"Wayland", nullptr, nullptr, "wayland-0", true},
        DisplayCase{"XcbWithoutDisplay", "xcb", nullptr, nullptr, false},
        DisplayCase{"WaylandListWithoutDisplay", "wayland;xcb", nullptr, nullptr, false},
        DisplayCase{"WaylandEglWithoutDisplay", "wayland-egl", nullptr, nullptr, false},
        DisplayCase{"Offscreen", "offscreen", nullptr, nullptr, true},
        DisplayCase{"OffscreenWithOptions", "offscreen:enable_fonts", nullptr, nullptr, true},
        DisplayCase{"ListWithAHeadlessFallback", "xcb;minimal", nullptr, nullptr, true},
        DisplayCase{"XcbWithDisplay", "xcb", ":1", nullptr, true}),
    agtest::CaseName<DisplayCase>);

TEST(NoDisplayLine, IsOneLineThatPointsAtTheCommandLine) {
    const std::string line = ag::cli::NoDisplayLine("albumgrab-legacy");
    EXPECT_TRUE(line.starts_with("albumgrab-legacy: no display found")) << line;
    EXPECT_TRUE(line.ends_with("albumgrab-legacy --help\n")) << line;
    // The first newline is also the last character, so nothing follows it.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
}

TEST(DisplayFailureLine, NamesWhatTheEnvironmentAskedForInOneLine) {
    EXPECT_EQ(ag::cli::DisplayFailureLine("albumgrab", "bogus", ":99", nullptr),
              "albumgrab: the display cannot be opened (QT_QPA_PLATFORM=bogus, DISPLAY=:99), so "
              "the window cannot open; the command line needs none: albumgrab --help\n");
    // An empty platform is left out of the parentheses just as a null one is, leaving only the
    // variable that has a value.
    EXPECT_EQ(ag::cli::DisplayFailureLine("albumgrab-legacy", "", nullptr, "wayland-9"),
              "albumgrab-legacy: the display cannot be opened (WAYLAND_DISPLAY=wayland-9), so "
              "the window cannot open; the command line needs none: albumgrab-legacy --help\n");
}

} // namespace
