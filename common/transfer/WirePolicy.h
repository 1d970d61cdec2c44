#pragma once

#include "common/core/AlbumRequests.h"
#include "common/transfer/ProxyChoice.h"
#include "common/transfer/RequestEngine.h"

#include <exception>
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

    /// The referring page that an album run's page carries (a photo carries its own); none
    /// unless the wire keeps one.
    virtual std::string PageReferer() const { return {}; }

    /// The failure that an album run's `request`, whose body arrived whole with `outcome`,
    /// stands for all the same (a status that gives no photo), or null; may tell the request's
    /// errorStatus. None unless the wire judges answers that the engine delivered.
    virtual std::exception_ptr JudgeAnswer(const AlbumRequests::Request& request,
                                           const RequestEngine::Outcome& outcome) const {
        (void)request;
        (void)outcome;
        return nullptr;
    }

private:
    friend class SiteClient;
    ProxyChoice proxies_;
    std::string trustedCertificates_;
};

} // namespace ag
