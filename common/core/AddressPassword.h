#pragma once

#include <string>

namespace ag {

/// `address` as it may be shown to anybody: the password of its user information, if it has
/// one, replaced by "***"; the user name and everything else as given. An address without a
/// scheme ("user:pw@proxy:3128") and one that is no valid address at all ("http://u:pw@[zz")
/// are shown the same way.
std::string WithoutPassword(const std::string& address);

/// `text` (a failure's message, say) with every address in it shown as WithoutPassword shows
/// it: each word that holds an "@", words ending at white space and quotes.
std::string WithoutPasswords(const std::string& text);

} // namespace ag
