#include "common/core/SiteBase.h"

#include <cstdlib>

namespace ag {

std::string SiteBaseFromEnvironment(const std::string& builtIn) {
    const char* value = std::getenv(kSiteBaseVariable);
    std::string base = value && *value ? value : builtIn;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

} // namespace ag
