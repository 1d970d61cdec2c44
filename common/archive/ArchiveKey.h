#pragma once

#include <compare>
#include <optional>
#include <string>

namespace ag::archive {

/// A photo's identity on its site, as a download archive knows it: the layout that read it
/// (the program's name, "albumgrab" or "albumgrab-legacy", so the two programs' keys never
/// collide), the host in lower case, and the path with the query of one of the photo's
/// addresses (the photo's page for albumgrab, its image address for albumgrab-legacy, which
/// has no page). The scheme, the port, the user information and the fragment are no part of
/// it: the same site reached over https or at another port is the same site.
class ArchiveKey {
public:
    /// A key from its stored parts, taken as they stand.
    ArchiveKey(std::string layout, std::string host, std::string pathAndQuery);

    /// The key of the photo that `layout` reads at the absolute `address`: its host (ASCII
    /// letters in lower case, an IPv6 literal in its brackets) and its path ("/" when it names
    /// none, dot segments resolved as libcurl resolves them) with "?" and the query when it has
    /// one. Nothing when `address` is no absolute address with a host (ag::ParseAddress).
    static std::optional<ArchiveKey> Of(const std::string& layout, const std::string& address);

    const std::string& Layout() const { return layout_; }
    const std::string& Host() const { return host_; }
    const std::string& PathAndQuery() const { return pathAndQuery_; }

    friend bool operator==(const ArchiveKey&, const ArchiveKey&) = default;
    friend std::strong_ordering operator<=>(const ArchiveKey&, const ArchiveKey&) = default;

private:
    std::string layout_;
    std::string host_;
    std::string pathAndQuery_;
};

} // namespace ag::archive
