// The shared start-up of the windows: a failure that leaves it is shown by the default
// exception display, with its message when the window layer or a component raised it and with
// an empty text otherwise; the program's title captions the box.

#include "common/ui/WindowStartUp.h"
#include "common/cli/ProgramDescription.h"
#include "common/core/Exceptions.h"
#include "tests/support/CaseName.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/WindowLayer.h"

#include <QMessageBox>

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>

namespace {

struct StartUpFailureCase {
    const char* name;
    std::function<void()> raise;
    std::string shown; ///< the text of the box
};

using agtest::PrintTo;

class StartUpFailure : public testing::TestWithParam<StartUpFailureCase> {};

TEST_P(StartUpFailure, IsShownInOneErrorBoxAndTheProgramEnds) {
    ag::cli::ProgramDescription program;
    program.commandLine.name = "ui_tests";
    program.title = "Albumgrab";
    program.desktopFileName = "io.github.albumgrab.albumgrab";
    int argc = 1;
    uitest::MessageBoxCloser closer;
    bool made = false;
    const int status =
        ag::RunWindows(argc, uitest::LayerArguments(), program, [&](ag::TApplication&) {
            made = true;
            GetParam().raise();
        });
    EXPECT_TRUE(made);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(closer.boxes.size(), 1u);
    EXPECT_EQ(closer.boxes[0].title, "Albumgrab");
    EXPECT_EQ(closer.boxes[0].text, GetParam().shown);
    EXPECT_EQ(closer.boxes[0].icon, QMessageBox::Critical);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, StartUpFailure,
    testing::Values(
        StartUpFailureCase{"LayerFailure",
                           [] { throw ag::EInvalidOperation("Cannot focus a disabled window"); },
                           "Cannot focus a disabled window"},
        StartUpFailureCase{"ComponentFailure", [] { throw ag::EFCreateError("/photos/a.jpg"); },
                           "Cannot create file /photos/a.jpg"},
        StartUpFailureCase{"OtherStandardFailure",
                           [] { throw std::runtime_error("basic_string::_M_create"); }, ""},
        StartUpFailureCase{"OutOfMemory", [] { throw std::bad_alloc(); }, ""},
        StartUpFailureCase{"NoStandardFailure", [] { throw 42; }, ""}),
    agtest::CaseName<StartUpFailureCase>);

} // namespace
