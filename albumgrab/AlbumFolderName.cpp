/*
 * Derives an album's folder name by peeling the address path apart, giving up with an empty string
 * at the first part that does not fit.
 */
#include "albumgrab/AlbumFolderName.h"

#include "common/core/AddressParts.h"
#include "common/core/FileNameRules.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace albumgrab {

std::string AlbumFolderName(const std::string& albumAddress) {
    const std::optional<ag::AddressParts> parts = ag::ParseAddress(albumAddress);
    if (!parts || parts->hasQuery || parts->hasFragment)
        return {};
    std::string_view path = parts->path;
    constexpr std::string_view kUsers = "/users/";
    if (!path.starts_with(kUsers))
        return {};
    path.remove_prefix(kUsers.size());
    if (path.ends_with('/'))
        path.remove_suffix(1);
    const std::size_t slash = path.find('/');
    if (slash == std::string_view::npos)
        return {};
    const std::string_view login = path.substr(0, slash);
    const std::string_view number = path.substr(slash + 1);
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // The split is at the first "/", so any further one ends up in `number` and fails the digit
    // test: "/users/ann/12/3" is refused, while "/users/ann/123/" passes "ann_123" on.
    if (login.empty() || number.empty() || !std::all_of(number.begin(), number.end(), isDigit))
        return {};
    return ag::FolderName(std::string(login) + "_" + std::string(number));
}

} // namespace albumgrab
