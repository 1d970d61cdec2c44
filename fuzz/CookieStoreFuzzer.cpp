// Fuzz target: the cookie store over arbitrary cookies file lines, Set-Cookie headers and
// requests.
//
// The input's lines up to one that reads "--" are the lines of a cookies file; after it, a line
// "GET <address>" is a request for that address, and any other line a Set-Cookie header of the
// answer to the last request (to http://example.com/a/b before any).
//
// Properties:
// - no Cookie value holds a control byte (no cookie can start a header line of its own), and
//   with "Cookie: " it is at most CookieStore::kMaxLineBytes;
// - a cookie name is told as left out at most once over the store's life;
// - the store keeps at most CookieStore::kMaxFromSites cookies that answers set;
// - a request gets the same value when asked again at once.

#include "common/transfer/Cookie.h"
#include "common/transfer/CookieOrigin.h"
#include "common/transfer/CookieStore.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using agfuzz::Require;

/// The lines of `text`, split at LF.
std::vector<std::string> LinesOf(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

void CheckHeader(const ag::CookieStore::Header& header, std::set<std::string>& told) {
    Require(!ag::HoldsControlByte(header.value), "a Cookie value holds no control byte",
            header.value);
    Require(header.value.size() + 8 <= ag::CookieStore::kMaxLineBytes,
            "the Cookie line fits its limit", header.value);
    for (const std::string& name : header.leftOut)
        Require(told.insert(name).second, "each name is told once", name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> lines =
        LinesOf(std::string_view(reinterpret_cast<const char*>(data), size));
    std::size_t split = 0;
    while (split < lines.size() && lines[split] != "--")
        ++split;
    const std::vector<std::string> file(lines.begin(), lines.begin() + split);
    ag::CookieStore store(file, [] { return std::int64_t(1'700'000'000); });
    std::set<std::string> told;
    ag::CookieOrigin origin = *ag::CookieOrigin::Of("http://example.com/a/b");
    for (std::size_t i = split + 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (!line.starts_with("GET ")) {
            store.Receive(origin, {line});
            Require(store.FromSites() <= ag::CookieStore::kMaxFromSites,
                    "the answers' cookies keep within their cap", line);
            continue;
        }
        const std::optional<ag::CookieOrigin> asked = ag::CookieOrigin::Of(line.substr(4));
        if (!asked)
            continue;
        origin = *asked;
        const ag::CookieStore::Header header = store.For(origin);
        CheckHeader(header, told);
        const ag::CookieStore::Header again = store.For(origin);
        CheckHeader(again, told);
        Require(again.value == header.value, "an unchanged store gives the same cookies", line);
    }
    return 0;
}
