/*
 * Keeps cookies in one hash table per domain and builds the Cookie line of a request from them.
 * Cookies of the file and of answers both go through Store, which numbers each setting; those of
 * answers are also indexed by that number, so that the caps can drop the one set longest ago. For
 * first looks for an earlier value by store version and signature; failing that, it runs Matching
 * and FitInLine, then sorts and joins what fits. Changes that can affect a Cookie value must raise
 * version_, or an outdated one would be given.
 */
#include "common/transfer/CookieStore.h"

#include "common/transfer/CookieFileLine.h"
#include "common/transfer/SetCookie.h"

#include <algorithm>
#include <ctime>
#include <utility>

namespace ag {

namespace {

/// What a Cookie line holds besides its cookies, and what each cookie after the first adds.
constexpr std::size_t kLineStart = sizeof "Cookie: " - 1;
constexpr std::size_t kSeparator = sizeof "; " - 1;
/// More cookies than this never fit in one line: each takes at least "n=" and a separator.
constexpr std::size_t kMostInALine = (CookieStore::kMaxLineBytes - kLineStart) / 4 + 1;

/// The domains whose cookies may go to `host`: its own, then each one above it; an IP address
/// has none above.
std::vector<std::string_view> DomainsOf(std::string_view host) {
    // The views point into the caller's text, which must outlive them. "a.b.c" gives "a.b.c",
    // "b.c" and "c".
    std::vector<std::string_view> domains{host};
    if (IsIpAddress(std::string(host)))
        return domains;
    for (std::size_t dot; (dot = host.find('.')) != std::string_view::npos;) {
        host.remove_prefix(dot + 1);
        domains.push_back(host);
    }
    return domains;
}

/// How many of `lines` each domain has, as its domain field names it (canonical, no leading
/// dot), counting lines that may not be cookies: to size each domain's table once.
std::unordered_map<std::string, std::size_t> LinesPerDomain(const std::vector<std::string>& lines) {
    std::unordered_map<std::string, std::size_t> counts;
    std::string_view last;
    std::size_t run = 0;
    // Files group their lines by domain: a run of one domain is counted at its end.
    const auto endRun = [&] {
        // Added rather than assigned, as a domain may come back in a later run or another
        // spelling: two lines of "A.com" and then one of "a.com" make 2 + 1 = 3 under "a.com".
        if (run > 0)
            counts[CanonicalHost(last)] += run;
    };
    for (const std::string& line : lines) {
        std::string_view field = line;
        if (field.starts_with("#HttpOnly_"))
            field.remove_prefix(sizeof "#HttpOnly_" - 1);
        field = field.substr(0, field.find('\t'));
        while (field.starts_with('.'))
            field.remove_prefix(1);
        if (field != last) {
            endRun();
            last = field;
            run = 0;
        }
        ++run;
    }
    endRun();
    return counts;
}

// The NUL marks where the path ends: Erase and Matching split the key at the first one, so the
// path must hold none.
std::string KeyOf(const Cookie& cookie) {
    std::string key = cookie.path;
    key += '\0';
    key += cookie.name;
    return key;
}

} // namespace

CookieStore::CookieStore(const std::vector<std::string>& lines, Clock clock)
    : clock_(clock ? std::move(clock) : Clock([] { return std::int64_t(std::time(nullptr)); })) {
    // Sized once, a large domain's table is not built again and again as it grows.
    constexpr std::size_t kSizedFrom = 1024;
    for (const auto& [domain, count] : LinesPerDomain(lines))
        if (count >= kSizedFrom)
            DomainOf(domain).cookies.reserve(count);
    const std::int64_t now = clock_();
    for (const std::string& line : lines) {
        std::optional<Cookie> cookie = ParseCookieFileLine(line);
        if (!cookie || (cookie->expiry != 0 && cookie->expiry <= now))
            continue;
        Store(std::move(*cookie), true, false, true);
    }
}

std::size_t CookieStore::Size() const {
    std::size_t size = 0;
    for (const auto& [name, domain] : domains_)
        size += domain.cookies.size();
    return size;
}

// Finds the domain or creates it empty. No method takes a domain out again and rehashing does not
// move map elements, which keeps the Domain pointers in bySetTime_ valid. The pointer given here
// lets each table count its key comparisons in examined_.
CookieStore::Domain& CookieStore::DomainOf(const std::string& domain) {
    return domains_.try_emplace(domain, &examined_).first->second;
}

void CookieStore::Store(Cookie cookie, bool fromFile, bool remove, bool secureOrigin) {
    const auto found = domains_.find(cookie.domain);
    if (remove && found == domains_.end())
        return;
    Domain& domain = found != domains_.end() ? found->second : DomainOf(cookie.domain);
    std::string key = KeyOf(cookie);
    if (const auto at = domain.cookies.find(key); at != domain.cookies.end()) {
        Entry& entry = at->second;
        // Comes before the removal too: an answer over an insecure channel may neither replace nor
        // drop a secure cookie.
        if (!fromFile && entry.secure && !secureOrigin)
            return;
        if (remove) {
            Erase(domain, at);
            return;
        }
        ++version_;
        entry.value = std::move(cookie.value);
        entry.expiry = cookie.expiry;
        entry.hostOnly = cookie.hostOnly;
        entry.secure = cookie.secure;
        entry.httpOnly = cookie.httpOnly;
        // Both indexes hold the cookie under its old number, which is needed to take it out before
        // adding it under the new one. The creation number stays, and with it the place in the
        // line. A file cookie is in neither index.
        const std::uint64_t before = std::exchange(entry.lastSet, ++sequence_);
        if (!entry.fromFile) {
            domain.bySetTime.erase(before);
            bySetTime_.erase(before);
            domain.bySetTime.emplace(entry.lastSet, &at->first);
            bySetTime_.emplace(entry.lastSet, SiteCookie{&domain, &at->first});
        }
        return;
    }
    if (remove)
        return;
    Entry entry;
    entry.value = std::move(cookie.value);
    entry.expiry = cookie.expiry;
    entry.created = entry.lastSet = ++sequence_;
    entry.hostOnly = cookie.hostOnly;
    entry.secure = cookie.secure;
    entry.httpOnly = cookie.httpOnly;
    entry.fromFile = fromFile;
    ++version_;
    ++domain.paths[cookie.path];
    const auto at = domain.cookies.emplace(std::move(key), std::move(entry)).first;
    if (fromFile)
        return;
    // The indexes point at the key inside the table, which stays put when the table grows. The new
    // cookie has the highest number, so KeepCaps would reach it last.
    domain.bySetTime.emplace(at->second.lastSet, &at->first);
    bySetTime_.emplace(at->second.lastSet, SiteCookie{&domain, &at->first});
    KeepCaps(domain);
}

void CookieStore::Erase(Domain& domain, Entries::iterator at) {
    ++version_;
    if (!at->second.fromFile) {
        domain.bySetTime.erase(at->second.lastSet);
        bySetTime_.erase(at->second.lastSet);
    }
    // Read from the key before the entry goes. When the last cookie of a path leaves, the path
    // goes too, so that Signature names only paths that have cookies.
    const auto path = domain.paths.find(at->first.substr(0, at->first.find('\0')));
    if (path != domain.paths.end() && --path->second == 0)
        domain.paths.erase(path);
    domain.cookies.erase(at);
}

void CookieStore::KeepCaps(Domain& domain) {
    while (domain.bySetTime.size() > kMaxPerDomainFromSites)
        Erase(domain, domain.cookies.find(*domain.bySetTime.begin()->second));
    while (bySetTime_.size() > kMaxFromSites) {
        // Copied, because Erase removes this very element of bySetTime_. The oldest may belong to
        // another domain than the one just stored into.
        const SiteCookie oldest = bySetTime_.begin()->second;
        Erase(*oldest.domain, oldest.domain->cookies.find(*oldest.key));
    }
}

void CookieStore::Receive(const CookieOrigin& origin, const std::vector<std::string>& setCookies) {
    const std::int64_t now = clock_();
    for (const std::string& value : setCookies)
        if (std::optional<SetCookie> set = ParseSetCookie(value, origin, now, suffixes_))
            Store(std::move(set->cookie), false, set->remove, origin.secure);
}

// Only stored paths that match are named, so different requests can share a value: with cookies
// under "/a" alone, requests for "/a/x" and "/a/y" both name just "/a".
std::string CookieStore::Signature(const CookieOrigin& origin) const {
    std::string signature = (origin.secure ? "s" : "-") + origin.host;
    const std::string_view path = origin.path;
    for (const std::string_view name : DomainsOf(origin.host)) {
        const auto found = domains_.find(std::string(name));
        if (found == domains_.end())
            continue;
        signature.append("\1").append(name);
        const auto add = [&](std::string_view prefix) {
            if (found->second.paths.contains(std::string(prefix)))
                signature.append(1, '\0').append(prefix);
        };
        // The paths that path-match: the path itself, and each start of it that ends with
        // "/" or is followed by one.
        for (std::size_t i = 0; i < path.size(); ++i) {
            if (path[i] != '/')
                continue;
            if (i > 0)
                add(path.substr(0, i));
            add(path.substr(0, i + 1));
        }
        if (!path.ends_with('/'))
            add(path);
    }
    return signature;
}

std::vector<CookieStore::Candidate> CookieStore::Matching(const CookieOrigin& origin,
                                                          std::int64_t now) {
    std::vector<Candidate> matched;
    std::vector<std::pair<Domain*, Entries::iterator>> expired;
    for (const std::string_view name : DomainsOf(origin.host)) {
        const auto found = domains_.find(std::string(name));
        if (found == domains_.end())
            continue;
        Domain& domain = found->second;
        for (auto at = domain.cookies.begin(); at != domain.cookies.end(); ++at) {
            ++examined_;
            Entry& entry = at->second;
            if (entry.expiry != 0 && entry.expiry <= now) {
                expired.emplace_back(&domain, at);
                continue;
            }
            const std::string_view key = at->first;
            const std::size_t nul = key.find('\0');
            // DomainsOf gives the host itself and shorter ends of it, so equal sizes mean the same
            // domain.
            if ((entry.hostOnly && name.size() != origin.host.size()) ||
                (entry.secure && !origin.secure) || !PathMatches(origin.path, key.substr(0, nul)))
                continue;
            // The NUL counted in the key's size stands in for the "=": path "/a", name "id" and
            // value "7" make a key of 5 with the NUL at 2, and 5 - 2 + 1 = 4 is the length of
            // "id=7".
            matched.push_back({key.substr(nul + 1), &entry, nul,
                               key.size() - nul + entry.value.size(), entry.created, entry.told});
        }
    }
    // Left until after the walk, because erasing would invalidate the iterator the loop stands on;
    // the other collected iterators stay valid.
    for (const auto& [domain, at] : expired)
        Erase(*domain, at);
    return matched;
}

std::size_t CookieStore::FitInLine(std::vector<Candidate>& candidates, std::size_t& lineBytes) {
    lineBytes = kLineStart;
    for (const Candidate& candidate : candidates)
        lineBytes += candidate.bytes + kSeparator;
    // The loop counted one separator too many: cookies of 5 and 7 bytes give 8 + 7 + 9 - 2 = 22.
    lineBytes -= candidates.empty() ? 0 : kSeparator;
    if (lineBytes <= kMaxLineBytes)
        return candidates.size();
    // Leaving the largest out until the rest fit keeps the smallest that fit together: the
    // ones that come first by size, the later stored first left out of equal ones.
    const auto smaller = [](const Candidate& a, const Candidate& b) {
        return a.bytes != b.bytes ? a.bytes < b.bytes : a.created < b.created;
    };
    const std::size_t sorted = std::min(candidates.size(), kMostInALine);
    if (sorted < candidates.size())
        std::nth_element(candidates.begin(), candidates.begin() + sorted, candidates.end(),
                         smaller);
    std::sort(candidates.begin(), candidates.begin() + sorted, smaller);
    lineBytes = kLineStart;
    std::size_t kept = 0;
    for (; kept < sorted; ++kept) {
        const std::size_t adds = candidates[kept].bytes + (kept > 0 ? kSeparator : 0);
        // Sizes do not fall from here on, so once one cookie does not fit, no later one does.
        if (lineBytes + adds > kMaxLineBytes)
            break;
        lineBytes += adds;
    }
    return kept;
}

CookieStore::Header CookieStore::For(const CookieOrigin& origin) {
    const std::int64_t now = clock_();
    std::string signature = Signature(origin);
    // Nothing is reported as left out here, since the call that made the memo already told those
    // names. The strict "<" agrees with Matching, which takes a cookie as expired from its expiry
    // second on.
    for (const Memo& memo : memos_)
        if (memo.version == version_ && (memo.validUntil == 0 || now < memo.validUntil) &&
            memo.signature == signature)
            return {memo.value, {}};

    const std::uint64_t version = version_;
    std::vector<Candidate> matched = Matching(origin, now);
    std::size_t lineBytes = 0;
    const std::size_t kept = FitInLine(matched, lineBytes);
    const auto inLineOrder = [](const Candidate& a, const Candidate& b) {
        return a.pathLength != b.pathLength ? a.pathLength > b.pathLength : a.created < b.created;
    };
    std::sort(matched.begin(), matched.begin() + kept, inLineOrder);
    Header header;
    header.value.reserve(lineBytes);
    for (auto at = matched.begin(); at != matched.begin() + kept; ++at) {
        if (!header.value.empty())
            header.value += "; ";
        header.value.append(at->name).append("=").append(at->entry->value);
    }
    // Each name is told once: a cookie already looked at for that is passed by at once.
    std::vector<Candidate> untold;
    for (auto at = matched.begin() + kept; at != matched.end(); ++at)
        if (!at->told) {
            at->entry->told = true;
            untold.push_back(*at);
        }
    std::sort(untold.begin(), untold.end(), inLineOrder);
    told_.reserve(told_.size() + untold.size());
    // Cookies of one name on different paths or domains can each get here; told_ lets the name
    // through once.
    for (const Candidate& candidate : untold)
        if (told_.emplace(candidate.name).second)
            header.leftOut.emplace_back(candidate.name);

    // When Matching dropped expired cookies, their paths may have left the store too, so the
    // signature taken earlier might not be the one the same request gives next time.
    Memo memo{version_ == version ? std::move(signature) : Signature(origin), version_, 0,
              header.value};
    // Finds the earliest expiry among the matched cookies, left-out ones included: 0, 500 and 300
    // give 300, so the memo serves up to second 299.
    for (const Candidate& candidate : matched)
        if (const std::int64_t expiry = candidate.entry->expiry;
            expiry != 0 && (memo.validUntil == 0 || expiry < memo.validUntil))
            memo.validUntil = expiry;
    // Once all slots are in use they are overwritten in turn, the oldest memo first.
    if (memos_.size() < kMemos)
        memos_.push_back(std::move(memo));
    else
        memos_[nextMemo_++ % kMemos] = std::move(memo);
    return header;
}

} // namespace ag
