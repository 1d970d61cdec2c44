#pragma once

#include "common/transfer/Cookie.h"

#include <optional>
#include <string_view>

namespace ag {

/// The cookie of one line of a cookies file in the Netscape format, as browsers' export add-ons
/// write it: seven fields apart by tabs (domain, include-subdomains flag, path, secure flag,
/// expiry, name, value; a line of six has an empty value), the flags "TRUE" or anything else
/// for false, in any letter case. A leading "#HttpOnly_" marks an HttpOnly cookie; a leading
/// dot of the domain is dropped; a path that does not start with "/" stands for "/"; one CR
/// at the end (a file with CR LF line ends) is dropped. Nothing for a comment (any other line
/// starting with "#"), a blank line, a line of another shape, an empty domain or name, an
/// expiry that is no whole number, and a field that holds a control byte (a CR or LF would
/// start a header line of its own). Expired cookies are given as they are.
std::optional<Cookie> ParseCookieFileLine(std::string_view line);

} // namespace ag
