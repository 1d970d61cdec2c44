#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ag {

/// Name of the environment variable that points both programs at another copy of the site.
inline constexpr const char* kSiteBaseVariable = "ALBUMGRAB_SITE_BASE";

/// `text` without the blanks (spaces, tabs, line ends) around it.
std::string TrimBlanks(std::string_view text);

/// The site base that `text` names: an http or https address of a host with no path beyond
/// "/", no query, fragment, user name or password; without its trailing "/". Nothing when
/// `text` is not one.
std::optional<std::string> SiteBaseOf(const std::string& text);

/// The site base of an album address: its scheme, host and port as entered
/// ("http://mirror.example:8080/users/vasya/1/" gives "http://mirror.example:8080"; a user
/// name or password is not part of it). Nothing when `album` is no http or https address
/// with a host ("users/vasya/1/", "ftp://...", an empty text).
std::optional<std::string> AlbumSiteBase(const std::string& album);

/// ALBUMGRAB_SITE_BASE as set, or nothing when it is unset or empty.
std::optional<std::string> SiteBaseVariable();

/// The site base on which a job builds its addresses: `given` (from --site-base or
/// ALBUMGRAB_SITE_BASE, already checked) when set, else the album's own (AlbumSiteBase).
/// Throws EJobInputError (texts::kBadAlbumAddress) when `album` is no http or https address
/// with a host, whatever `given` is, so that a job never starts on such a text.
std::string JobSiteBase(const std::optional<std::string>& given, const std::string& album);

} // namespace ag
