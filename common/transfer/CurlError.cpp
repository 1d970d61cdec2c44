#include "common/transfer/CurlError.h"

#include <curl/curl.h>

namespace ag {

static_assert(CurlError::kTimedOut == CURLE_OPERATION_TIMEDOUT);
static_assert(CurlError::kReceiveError == CURLE_RECV_ERROR);

CurlError::Kind CurlError::KindOf(int code) {
    switch (static_cast<CURLcode>(code)) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return Kind::NameNotResolved;
    case CURLE_COULDNT_CONNECT:
        return Kind::CannotConnect;
    case CURLE_PARTIAL_FILE:
        return Kind::Dropped;
    case CURLE_GOT_NOTHING:
        return Kind::NothingAnswered;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return Kind::AddressUnusable;
    default:
        return Kind::Other;
    }
}

std::string CurlError::Text(int code) {
    return curl_easy_strerror(static_cast<CURLcode>(code));
}

} // namespace ag
