#pragma once

#include "albumgrab/HttpClient.h"

#include <string>

namespace albumgrab {

/// Opens the page file at `pagePath` in create mode (EFCreateError when it cannot be created;
/// no request is made then), fetches the page into it with `getter.Fetch` (one retry at a
/// Location), `referer` its referring page, and closes it in every case. A page larger than
/// ag::kMaxPageBytes fails with ag::ETooLargeError as soon as it passes the limit, so no more
/// than that is ever written or read back.
void FetchPage(HttpClient& getter, const std::string& address, const std::string& pagePath,
               const std::string& referer);

/// The whole file read as text: every CR byte dropped, the first Ctrl-Z byte and a zero
/// byte end the text. The empty text when the file cannot be opened.
std::string ReadWholeFile(const std::string& path);

} // namespace albumgrab
