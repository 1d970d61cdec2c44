#pragma once

#include "albumgrab/HttpClient.h"
#include "common/core/ByteSink.h"

#include <string>

namespace albumgrab {

/// GETs `address` into `sink`, with at most one retry: when the first request fails with an
/// answer that named a Location, the sink is emptied and that Location is fetched into it
/// (with the same request settings, Referer included; a Location from https to http is
/// refused with ERedirectRefused, see HttpClient::GetLocation). A failure of the first
/// request without a Location, or of the second request, goes on to the caller. The caller
/// owns the sink, opened empty. `lastAddress`, when given, receives the address the fetch
/// ended at, on success and failure alike: `address`, or the Location.
void FetchInto(HttpClient& getter, const std::string& address, ag::ByteSink& sink,
               std::string* lastAddress = nullptr);

/// Opens the page file at `pagePath` in create mode (EFCreateError when it cannot be created;
/// no request is made then), FetchInto it, and closes it in every case. A page larger than
/// ag::kMaxPageBytes fails with ag::ETooLargeError as soon as it passes the limit, so no more
/// than that is ever written or read back.
void FetchPage(HttpClient& getter, const std::string& address, const std::string& pagePath);

/// The whole file read as text: every CR byte dropped, the first Ctrl-Z byte and a zero
/// byte end the text. The empty text when the file cannot be opened.
std::string ReadWholeFile(const std::string& path);

} // namespace albumgrab
