/*
 * Builds a libcurl string list line by line and frees it whole.
 */
#include "common/transfer/HeaderList.h"

#include <curl/curl.h>

#include <new>

namespace ag {

HeaderList::~HeaderList() {
    curl_slist_free_all(list_);
}

void HeaderList::Add(const std::string& line) {
    curl_slist* grown = curl_slist_append(list_, line.c_str());
    // On failure the old list stays valid and owned by list_.
    if (grown == nullptr)
        throw std::bad_alloc();
    list_ = grown;
}

void HeaderList::Clear() {
    curl_slist_free_all(list_);
    list_ = nullptr;
}

} // namespace ag
