/*
 * Pairs the two request logs by position and expects the proxy to have seen each of the site's
 * targets as an absolute address.
 */
#include "tests/ui/ProxyRoute.h"

#include <gtest/gtest.h>

namespace uitest {

void ExpectEveryRequestThroughProxy(const agtest::LoopbackRelay& proxy,
                                    const agtest::LoopbackServer& site) {
    const auto atProxy = proxy.Requests();
    const auto atSite = site.Requests();
    ASSERT_EQ(atProxy.size(), atSite.size());
    // Two empty logs would otherwise agree and prove nothing.
    ASSERT_FALSE(atSite.empty());
    for (std::size_t i = 0; i < atSite.size(); ++i)
        EXPECT_EQ(atProxy[i].target, site.Base() + atSite[i].target);
}

} // namespace uitest
