// Compiled into every test program that links the test support. The tests reach only their
// own loopback servers, but libcurl reads the proxy variables by itself: a proxy set in the
// developer's environment would come between. They are dropped before anything runs, so the
// programs that the tests start do not inherit them either; tests of proxies set their own.

#include "tests/support/ProxyVariables.h"

#include <cstdlib>

namespace {

const bool kProxyVariablesCleared = [] {
    for (const char* name : agtest::kProxyVariables)
        ::unsetenv(name);
    return true;
}();

} // namespace
