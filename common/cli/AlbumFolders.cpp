#include "common/cli/AlbumFolders.h"

#include "common/core/AddressParts.h"
#include "common/core/FileNameRules.h"
#include "common/core/SiteBase.h"
#include "common/core/StringList.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace ag::cli {

namespace {

std::string LowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}

/// The port that `scheme` takes when an address names none; empty when it is none of ours.
std::string DefaultPort(const std::string& scheme) {
    return scheme == "http" ? "80" : scheme == "https" ? "443" : "";
}

/// `name` (a FolderName) followed by `suffix` made a folder name too, `name` cut so that the
/// whole fits a file name and `suffix` cut to half of it at most.
std::string WithSuffix(const std::string& name, const std::string& suffix) {
    const std::string tail(CutAtCharacter(FolderName(suffix), kMaxBareNameBytes / 2));
    return std::string(CutAtCharacter(name, kMaxBareNameBytes - tail.size())) + tail;
}

} // namespace

AlbumFolders::AlbumFolders(std::function<std::string(const std::string& address)> nameOf)
    : nameOf_(std::move(nameOf)) {}

std::string AlbumFolders::SameAlbumKey(const std::string& address) {
    const std::string text = TrimBlanks(address);
    const std::optional<AddressParts> parts = ParseAddress(text);
    const std::size_t slashes = text.find("://");
    if (!parts || slashes == std::string::npos)
        return text;
    // The text as typed after its authority; in the authority its user information as typed.
    const std::size_t start = slashes + 3;
    const std::size_t end = std::min(text.find_first_of("/?#", start), text.size());
    const std::size_t at = text.rfind('@', end == start ? start : end - 1);
    const std::string userInfo =
        at == std::string::npos || at < start ? "" : text.substr(start, at + 1 - start);
    const bool defaultPort =
        parts->portAsGiven.empty() || parts->portAsGiven == DefaultPort(parts->scheme);
    return parts->scheme + "://" + userInfo + LowerAscii(parts->host) +
           (defaultPort ? "" : ":" + parts->portAsGiven) + text.substr(end);
}

bool AlbumFolders::WasTaken(const std::string& address) const {
    return albums_.contains(SameAlbumKey(address));
}

bool AlbumFolders::Held(const std::string& name) const {
    return folders_.contains(StringList::CaselessKey(name));
}

std::string AlbumFolders::FreeFolder(const std::string& name, const std::string& address) {
    if (!Held(name))
        return name;
    std::string withHost = name;
    if (const std::optional<AddressParts> parts = ParseAddress(TrimBlanks(address))) {
        withHost =
            WithSuffix(name, "@" + LowerAscii(parts->host) +
                                 (parts->portAsGiven.empty() ? "" : "_" + parts->portAsGiven));
        if (!Held(withHost))
            return withHost;
    }
    // Counters below the one kept were found held, and folders are only ever added.
    std::int64_t& counter =
        counters_.try_emplace(StringList::CaselessKey(withHost), 2).first->second;
    for (;; ++counter) {
        std::string numbered = WithSuffix(withHost, "-" + std::to_string(counter));
        if (!Held(numbered)) {
            ++counter;
            return numbered;
        }
    }
}

AlbumFolders::Place AlbumFolders::Take(std::int64_t number, const AlbumListEntry& entry) {
    Place place;
    const auto [first, added] = albums_.try_emplace(SameAlbumKey(entry.address), number);
    if (!added) {
        place.kind = Place::Kind::Repeat;
        place.other = first->second;
        return place;
    }
    const std::string given = !entry.folder.empty() ? entry.folder
                              : nameOf_             ? nameOf_(entry.address)
                                                    : std::string();
    if (given.empty())
        return place;
    const std::string wanted = FolderName(given);
    place.kind = Place::Kind::Folder;
    place.folder = FreeFolder(wanted, entry.address);
    if (place.folder != wanted) {
        place.wanted = wanted;
        place.other = folders_.at(StringList::CaselessKey(wanted));
    }
    folders_.emplace(StringList::CaselessKey(place.folder), number);
    return place;
}

} // namespace ag::cli
