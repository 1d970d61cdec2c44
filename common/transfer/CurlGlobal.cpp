/*
 * Runs libcurl's global set-up behind a once-flag; a call that throws leaves the flag unset, so
 * the next caller tries again.
 */
#include "common/transfer/CurlGlobal.h"

#include "common/core/Exceptions.h"

#include <curl/curl.h>

#include <mutex>
#include <string>

namespace ag {

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (rc != CURLE_OK)
            throw Exception(std::string("Cannot start libcurl: ") + curl_easy_strerror(rc));
    });
}

} // namespace ag
