#pragma once

#include "common/cli/CommandLineOptions.h"
#include "common/transfer/SiteClient.h"

namespace ag::cli {

/// Gives `client` what `invocation` asks of its requests: the proxy (the environment's when
/// none is given), the retries (Ctrl-C, its first press included, ending a wait before a retry
/// at once), the cookies (the lines of the cookies file), the pause and rate, and the time
/// limits, --timeout standing for the low-speed window too. What the invocation leaves out
/// stays as the client has it, so that a run without these options sends what the window
/// sends.
void ApplyTransferOptions(SiteClient& client, const Invocation& invocation);

} // namespace ag::cli
