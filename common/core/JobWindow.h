#pragma once

#include "common/core/JobEvents.h"
#include "common/core/JobInputs.h"

namespace ag {

/// A front end that gives a job its inputs and hears its events: the main window over its
/// controls, the command line over its arguments and the terminal, the tests' fake.
class JobWindow : public JobInputs, public JobEvents {};

} // namespace ag
