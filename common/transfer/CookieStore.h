#pragma once

#include <string>
#include <vector>

// libcurl's own names for its handle types, repeated so that users of this header need none of
// libcurl's headers.
typedef void CURL;
typedef void CURLSH;

namespace ag {

/// The cookies that the handles of one run share: those of a cookies file in the Netscape
/// format (as browsers' export add-ons write it), kept by libcurl's cookie engine, which sends
/// each only to the hosts and paths it belongs to, and a secure one only over https (or, as
/// browsers allow, to the machine itself: localhost, 127.0.0.1, ::1); expired ones are dropped.
/// Cookies that answers set join them for the run; nothing is ever written to a file. Every handle
/// that Use() was called on must live until the store goes, or be cleaned up before it.
class CookieStore {
public:
    /// `netscapeText`: the file's contents. Lines of tab-separated fields (domain,
    /// include-subdomains flag, path, secure, expiry, name, value), a leading "#HttpOnly_"
    /// allowed; blank lines, lines without a tab and other lines starting with "#" are left
    /// out, as are lines libcurl cannot read. Throws std::bad_alloc when libcurl cannot make its
    /// share handle.
    explicit CookieStore(const std::string& netscapeText);
    ~CookieStore();
    CookieStore(const CookieStore&) = delete;
    CookieStore& operator=(const CookieStore&) = delete;

    /// Lets `easy` send and keep the shared cookies from now on, for as long as it lives; the
    /// file's lines are loaded the first time. Calling it again for the same handle does
    /// nothing.
    void Use(CURL* easy);

private:
    CURLSH* share_;
    std::vector<std::string> lines_;
    /// The handles that use the store.
    std::vector<CURL*> users_;
    bool loaded_ = false;
};

} // namespace ag
