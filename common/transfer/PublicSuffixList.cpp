#include "common/transfer/PublicSuffixList.h"

#include "common/transfer/CookieOrigin.h"

#include <libpsl.h>

namespace ag {

PublicSuffixList::PublicSuffixList() : list_(psl_latest(nullptr)) {
    if (list_ == nullptr)
        list_ = const_cast<psl_ctx_t*>(psl_builtin());
}

PublicSuffixList::~PublicSuffixList() {
    // The built-in list is libpsl's own; psl_free leaves it alone.
    psl_free(list_);
}

bool PublicSuffixList::Accepts(const std::string& host, const std::string& domain) const {
    if (host == domain)
        return true;
    if (!DomainMatches(host, domain))
        return false;
    if (list_ == nullptr)
        return !IsPublicSuffix(domain);
    return psl_is_cookie_domain_acceptable(list_, host.c_str(), domain.c_str()) == 1;
}

bool PublicSuffixList::IsPublicSuffix(const std::string& domain) const {
    if (list_ == nullptr)
        return domain.find('.') == std::string::npos;
    return psl_is_public_suffix(list_, domain.c_str()) == 1;
}

} // namespace ag
