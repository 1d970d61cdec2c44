#pragma once

#include "common/transfer/ProxyChoice.h"
#include "common/transfer/RequestEngine.h"

#include <string>

namespace ag {

class SiteClient;

/// A program's wire on the request engine: its request lines and HTTP version, which answers
/// it follows and what its failures say (RequestPolicy), read with the proxy choice and the
/// trusted certificates that its SiteClient was given.
class WirePolicy : public RequestPolicy {
public:
    /// The proxies a hop goes through, as SiteClient::SetProxy chose them.
    const ProxyChoice& Proxies() const { return proxies_; }
    /// The PEM file an https server's certificate must chain to; empty for the system's.
    const std::string& TrustedCertificates() const { return trustedCertificates_; }

private:
    friend class SiteClient;
    ProxyChoice proxies_;
    std::string trustedCertificates_;
};

} // namespace ag
