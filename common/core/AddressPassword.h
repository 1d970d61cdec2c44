#pragma once

#include <string>

namespace ag {

/// `address` as it may be shown to anybody. One that libcurl's URL parser can read (without a
/// scheme, as proxies are written, it is read as http) has the password of its user
/// information, if any, replaced by "***", the user name and everything else as given:
/// "http://user:***@h/". One that it cannot read (a raw "/", "?" or "#" in a password, a host
/// that is none) has everything between its "//" and its last "@" replaced: "http://***@[zz";
/// without a scheme, everything before its last "@" when a ":" stands there.
std::string WithoutPassword(const std::string& address);

/// `text` (a failure's message, say) with every address in it shown as WithoutPassword shows
/// it: each word that holds an "@", words ending at white space and quotes, without the ":",
/// ";", ",", "." or ")" that ends them. A word that libcurl cannot read as an address and that
/// holds no "@" reaches the next "@" of its line, as a blank or a quote in a password cuts its
/// address short. Text that it gave is given back unchanged.
std::string WithoutPasswords(const std::string& text);

} // namespace ag
