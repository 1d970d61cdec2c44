/*
 * Ties a multi handle to an object's lifetime.
 */
#include "common/transfer/MultiHandle.h"

#include "common/transfer/CurlGlobal.h"

#include <curl/curl.h>

#include <new>

namespace ag {

// The comma operator runs InitCurlOnce before curl_multi_init.
MultiHandle::MultiHandle() : multi_((InitCurlOnce(), curl_multi_init())) {
    if (multi_ == nullptr)
        throw std::bad_alloc();
}

MultiHandle::~MultiHandle() {
    curl_multi_cleanup(multi_);
}

} // namespace ag
