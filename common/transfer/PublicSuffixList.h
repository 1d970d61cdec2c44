#pragma once

#include <string>

struct psl_ctx_st;

namespace ag {

/// The public suffixes ("com", "co.uk", "github.io"...) for which no site may set a cookie, so
/// that one site cannot set cookies for every other under the same suffix: libpsl's list, the
/// newer of its own and the system's (the publicsuffix package). Without either list, a domain
/// of one label ("com", "localhost") counts as a public suffix and no other does.
class PublicSuffixList {
public:
    PublicSuffixList();
    ~PublicSuffixList();
    PublicSuffixList(const PublicSuffixList&) = delete;
    PublicSuffixList& operator=(const PublicSuffixList&) = delete;

    /// True when a site at `host` may set a cookie for `domain` (both canonical): `domain` is
    /// `host`, or a domain above it that is longer than its public suffix; never above an IP
    /// address.
    bool Accepts(const std::string& host, const std::string& domain) const;
    /// True when `domain` (canonical) is a public suffix.
    bool IsPublicSuffix(const std::string& domain) const;

private:
    psl_ctx_st* list_;
};

} // namespace ag
