#pragma once

#include "tests/support/LoopbackRelay.h"
#include "tests/support/LoopbackServer.h"

namespace uitest {

/// Checks that `site` was asked at least once and that every request it received passed
/// `proxy` first, in the same order, naming the site's whole address there.
void ExpectEveryRequestThroughProxy(const agtest::LoopbackRelay& proxy,
                                    const agtest::LoopbackServer& site);

} // namespace uitest
