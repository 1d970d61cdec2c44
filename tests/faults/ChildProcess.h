#pragma once

// The fault tests start their children through the test support's one launcher.
#include "tests/support/ChildProcess.h"

namespace faults {

using agtest::ChildOptions;
using agtest::ChildRun;
using agtest::ResidentKb;
using agtest::RunChild;
using agtest::RunningChild;

} // namespace faults
