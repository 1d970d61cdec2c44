#include "common/transfer/WireRequest.h"

#include <curl/curl.h>

namespace ag {

void SetUpHop(EasyHandle& easy, const HeaderList& headers, const WireRequest& request) {
    CURL* h = easy.get();
    if (request.httpsToo) {
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_DEFAULT_PROTOCOL, "http");
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http");
    }
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION,
                     static_cast<long>(request.version == WireRequest::Version::Http10
                                           ? CURL_HTTP_VERSION_1_0
                                           : CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
    if (!request.requestTarget.empty())
        curl_easy_setopt(h, CURLOPT_REQUEST_TARGET, request.requestTarget.c_str());
    if (!request.keepConnection)
        curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    // The choice is made: an empty proxy keeps libcurl from reading the environment, and an
    // empty exception list from applying no_proxy a second time.
    curl_easy_setopt(h, CURLOPT_PROXY, request.proxy.c_str());
    curl_easy_setopt(h, CURLOPT_NOPROXY, "");
    if (!request.trustedCertificates.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, request.trustedCertificates.c_str());
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
}

} // namespace ag
