/*
 * Owns a libcurl easy handle; the comma operator makes InitCurlOnce run before curl_easy_init
 * creates it.
 */
#include "common/transfer/EasyHandle.h"

#include "common/transfer/CurlGlobal.h"

#include <curl/curl.h>

#include <new>

namespace ag {

EasyHandle::EasyHandle() : easy_((InitCurlOnce(), curl_easy_init())) {
    if (easy_ == nullptr)
        throw std::bad_alloc();
}

EasyHandle::~EasyHandle() {
    curl_easy_cleanup(easy_);
}

} // namespace ag
