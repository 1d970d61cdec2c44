#include "common/transfer/UrlParts.h"

#include <curl/curl.h>

namespace ag {

namespace {

/// Frees a CURLU handle and the strings libcurl hands out.
struct UrlHandle {
    CURLU* url = curl_url();
    UrlHandle() = default;
    UrlHandle(const UrlHandle&) = delete;
    UrlHandle& operator=(const UrlHandle&) = delete;
    ~UrlHandle() { curl_url_cleanup(url); }
    bool Set(const std::string& text, unsigned int flags = 0) {
        return url != nullptr && curl_url_set(url, CURLUPART_URL, text.c_str(), flags) == CURLUE_OK;
    }
    std::string Get(CURLUPart part) const {
        char* text = nullptr;
        if (url == nullptr || curl_url_get(url, part, &text, 0) != CURLUE_OK)
            return {};
        std::string result = text;
        curl_free(text);
        return result;
    }
};

} // namespace

std::optional<UrlParts> UrlParts::Of(const std::string& url) {
    UrlHandle parsed;
    if (!parsed.Set(url))
        return std::nullopt;
    return UrlParts{parsed.Get(CURLUPART_SCHEME), parsed.Get(CURLUPART_HOST),
                    parsed.Get(CURLUPART_PORT)};
}

std::string ResolveUrl(const std::string& base, const std::string& reference) {
    UrlHandle url;
    if (!url.Set(base) || !url.Set(reference, CURLU_NON_SUPPORT_SCHEME))
        return {};
    return url.Get(CURLUPART_URL);
}

} // namespace ag
