/*
 * Copies the network settings of an invocation onto a client: proxy and retries are passed on
 * every call, while cookies, pacing and time limits are set only when the invocation gives them.
 */
#include "common/cli/TransferOptions.h"

#include "common/cli/InterruptWatch.h"
#include "common/transfer/TransferLimits.h"

namespace ag::cli {

void ApplyTransferOptions(SiteClient& client, const Invocation& invocation) {
    client.SetProxy(invocation.proxy);
    client.SetRetries(invocation.retries, [] { return InterruptWatch::Presses() >= 1; });
    if (invocation.cookies)
        client.SetCookies(*invocation.cookies);
    if (invocation.wait.count() > 0 || invocation.limitRate > 0)
        client.SetPacing({invocation.wait, invocation.limitRate});
    if (invocation.timeout || invocation.connectTimeout) {
        // The setter takes all three limits at once, so those not given come from a fresh
        // TransferLimits: a connect timeout alone leaves stall and lowSpeedWindow at its defaults.
        TransferLimits limits;
        limits.connect = invocation.connectTimeout.value_or(limits.connect);
        limits.stall = invocation.timeout.value_or(limits.stall);
        limits.lowSpeedWindow = invocation.timeout.value_or(limits.lowSpeedWindow);
        client.SetTimeLimits(limits.connect, limits.stall, limits.lowSpeedWindow);
    }
}

} // namespace ag::cli
