#pragma once

#include "common/core/Limits.h"
#include "common/transfer/Cookie.h"
#include "common/transfer/CookieOrigin.h"
#include "common/transfer/PublicSuffixList.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ag {

/// The cookies of one run, by RFC 6265: those of a cookies file (every one of them kept for the
/// run) and those that answers set, which are capped: at most kMaxPerDomainFromSites per domain
/// they are set for and kMaxFromSites in all, the one set longest ago going first. A request
/// gets the cookies whose domain, path, secure flag and expiry fit it, in one Cookie line of
/// at most kMaxLineBytes. Cookies are kept by domain, so that a request looks only at those of
/// its host and of the domains above it. Nothing is ever written to a file. One thread only.
class CookieStore {
public:
    /// The most cookies that answers may leave for one domain, and in all.
    static constexpr std::size_t kMaxPerDomainFromSites = limits::kSiteCookiesPerDomain;
    static constexpr std::size_t kMaxFromSites = limits::kSiteCookies;
    /// The longest Cookie line, "Cookie: " included, its line end not: the most libcurl's own
    /// cookie engine sends, within the 8 KiB that servers commonly take for a header line.
    static constexpr std::size_t kMaxLineBytes = limits::kCookieLineOfARequestBytes;

    /// Seconds since 1970 (UTC), now.
    using Clock = std::function<std::int64_t()>;

    /// `lines`: the lines of a cookies file, in file order, as ParseCookieFileLine reads each
    /// (lines it gives nothing for are left out, as are expired cookies); of two lines with the
    /// same domain, path and name the later counts. Takes time in proportion to the lines.
    /// `clock`: the time (the system's when empty).
    explicit CookieStore(const std::vector<std::string>& lines, Clock clock = {});
    CookieStore(const CookieStore&) = delete;
    CookieStore& operator=(const CookieStore&) = delete;

    /// The cookies of a request.
    struct Header {
        /// "name=value; name=value": the cookies for the request, longer paths first, then
        /// the ones stored earlier; empty for none. With "Cookie: " before it, at most
        /// kMaxLineBytes.
        std::string value;
        /// The names of the cookies that fit the request but were left out to keep the line
        /// within kMaxLineBytes (the largest first left out, until the rest fit), each only the
        /// first time a cookie of that name is left out in the store's life, in the order of
        /// the line.
        std::vector<std::string> leftOut;
    };

    /// The cookies for a request from `origin`; drops the expired ones it meets. While the store
    /// does not change, a request whose host, security and matching cookie paths are those of
    /// one of the last few gets that one's value again without looking at a cookie.
    Header For(const CookieOrigin& origin);

    /// Keeps what `setCookies`, the Set-Cookie header values of the answer to a request from
    /// `origin`, ask for (ParseSetCookie), in order: a cookie takes the place of the one of the
    /// same domain, path and name (keeping its place in the line, and its exemption from the
    /// caps when it came from the file), unless that one is secure and `origin` is not.
    void Receive(const CookieOrigin& origin, const std::vector<std::string>& setCookies);

    /// Cookies held, and of them those that answers set.
    std::size_t Size() const;
    std::size_t FromSites() const { return bySetTime_.size(); }

    /// How many times a stored cookie was looked at, over the store's life: compared by its
    /// domain, path and name with a cookie that came in, or matched against a request. For
    /// the tests: it grows with the cookies of a request's host, not with the store's size.
    std::uint64_t Examined() const { return examined_; }

private:
    /// A stored cookie; its path and name make its key (path, NUL, name).
    struct Entry {
        std::string value;
        std::int64_t expiry = 0;
        /// When it was first stored and last set, counting from 1: the order in the line, and
        /// the order in which answers' cookies go.
        std::uint64_t created = 0;
        std::uint64_t lastSet = 0;
        bool hostOnly = true;
        bool secure = false;
        bool httpOnly = false;
        /// True for a cookie of the file: no cap drops it.
        bool fromFile = false;
        /// True once a Header has named it as left out.
        bool told = false;
    };
    /// Compares keys, counting each comparison in `examined`.
    struct KeyEqual {
        std::uint64_t* examined;
        bool operator()(const std::string& a, const std::string& b) const {
            ++*examined;
            return a == b;
        }
    };
    using Entries = std::unordered_map<std::string, Entry, std::hash<std::string>, KeyEqual>;
    /// The cookies of one domain, those of them that answers set by when they were set, and how
    /// many it holds of each path.
    struct Domain {
        explicit Domain(std::uint64_t* examined)
            : cookies(0, std::hash<std::string>(), {examined}) {}
        Entries cookies;
        std::map<std::uint64_t, const std::string*> bySetTime;
        std::unordered_map<std::string, std::size_t> paths;
    };
    struct SiteCookie {
        Domain* domain;
        const std::string* key;
    };

    /// A cookie that fits a request.
    struct Candidate {
        std::string_view name;
        Entry* entry;
        std::size_t pathLength;
        /// Of "name=value".
        std::size_t bytes;
        std::uint64_t created;
        bool told;
    };
    /// A Cookie value given before: good while the store is as it was then (`version`) and
    /// until `validUntil`, when its first cookie expires (0: none does).
    struct Memo {
        std::string signature;
        std::uint64_t version = 0;
        std::int64_t validUntil = 0;
        std::string value;
    };
    static constexpr std::size_t kMemos = 8;

    Domain& DomainOf(const std::string& domain);
    /// What decides which cookies fit a request from `origin`: its host and security, and the
    /// stored paths of its host's domains that path-match its path.
    std::string Signature(const CookieOrigin& origin) const;
    /// The cookies that fit a request from `origin` at `now`; drops the expired ones it meets.
    std::vector<Candidate> Matching(const CookieOrigin& origin, std::int64_t now);
    /// Orders `candidates` so that those that go into the line come first, and gives how many
    /// they are (all of them when they fit); `lineBytes` receives the line's length.
    static std::size_t FitInLine(std::vector<Candidate>& candidates, std::size_t& lineBytes);
    /// Stores `cookie` (of the file when `fromFile`), or drops the stored one of its key when
    /// `remove`.
    void Store(Cookie cookie, bool fromFile, bool remove, bool secureOrigin);
    /// Removes the cookie under `key` from `domain`.
    void Erase(Domain& domain, Entries::iterator at);
    /// Drops answers' cookies, the earliest set first, until the caps hold.
    void KeepCaps(Domain& domain);

    Clock clock_;
    PublicSuffixList suffixes_;
    std::uint64_t examined_ = 0;
    std::uint64_t sequence_ = 0;
    /// Counts the changes of the store.
    std::uint64_t version_ = 0;
    std::unordered_map<std::string, Domain> domains_;
    std::vector<Memo> memos_;
    std::size_t nextMemo_ = 0;
    /// Every cookie that answers set, by when it was set.
    std::map<std::uint64_t, SiteCookie> bySetTime_;
    /// The names told as left out.
    std::unordered_set<std::string> told_;
};

} // namespace ag
