#pragma once

#include "common/transfer/EasyHandle.h"
#include "common/transfer/HeaderList.h"

#include <string>

namespace ag {

/// How one hop goes on the wire, as a WirePolicy sets it on a handle: never a redirect of
/// libcurl's own (the engine follows what the policy says), the path as the address gives it.
struct WireRequest {
    enum class Version { Http10, Http11 };

    /// The address requested.
    std::string url;
    Version version = Version::Http11;
    /// True: http and https, an address without scheme being http, the method GET set anew.
    /// False: http only.
    bool httpsToo = false;
    /// False: a connection of its own, closed after the answer.
    bool keepConnection = true;
    /// The request line's target in place of the one the address gives; empty for that one.
    std::string requestTarget;
    /// The proxy the hop goes through; empty for none, whatever the environment says.
    std::string proxy;
    /// The PEM file an https server's certificate must chain to; empty for the system's.
    std::string trustedCertificates;
};

/// Sets `request` and the request lines `headers` (which must live as long as the hop) on
/// `easy`.
void SetUpHop(EasyHandle& easy, const HeaderList& headers, const WireRequest& request);

} // namespace ag
