#pragma once

#include "common/cli/CommandLineOptions.h"
#include "common/transfer/RequestEngine.h"
#include "common/transfer/TransferLimits.h"

namespace ag::cli {

/// Gives `client` (a program's HTTP client: SetCookies, SetPacing, SetTimeLimits) what
/// `invocation` asks of its requests: the cookies (the lines of the cookies file), the pause
/// and rate, and the time limits, --timeout standing for the low-speed window too. What the
/// invocation leaves out stays as the client has it, so that a run without these options sends
/// what the window sends.
template <class Client> void ApplyTransferOptions(Client& client, const Invocation& invocation) {
    if (invocation.cookies)
        client.SetCookies(*invocation.cookies);
    if (invocation.wait.count() > 0 || invocation.limitRate > 0)
        client.SetPacing({invocation.wait, invocation.limitRate});
    if (invocation.timeout || invocation.connectTimeout) {
        TransferLimits limits;
        limits.connect = invocation.connectTimeout.value_or(limits.connect);
        limits.stall = invocation.timeout.value_or(limits.stall);
        limits.lowSpeedWindow = invocation.timeout.value_or(limits.lowSpeedWindow);
        client.SetTimeLimits(limits.connect, limits.stall, limits.lowSpeedWindow);
    }
}

} // namespace ag::cli
