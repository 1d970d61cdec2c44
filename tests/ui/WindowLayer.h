#pragma once

#include "common/ui/TApplication.h"

#include <gtest/gtest.h>

namespace uitest {

/// The command line that the window layer's tests give an application: the program name
/// alone. Lives as long as the process.
char** LayerArguments();

/// A test of the window layer: an initialised application titled "Layer" for the test's own
/// life.
class WindowLayer : public testing::Test {
protected:
    void SetUp() override;

    int argc_ = 1;
    ag::TApplication app_{argc_, LayerArguments()};
};

} // namespace uitest
