#pragma once

#include <string>
#include <string_view>

namespace ag {

/// `path` in its lexically normal form, as std::filesystem::path::lexically_normal gives it
/// on this platform: separators run together, "." steps gone, each "name/.." pair gone, ".."
/// steps right below the root gone, a trailing separator kept after a name and dropped after
/// ".."; "." for a path that comes to nothing, and empty for an empty one. Reads no file: the
/// result is a text, links are not followed. Made without std::filesystem, whose code a
/// process would otherwise map for these few steps.
std::string LexicallyNormal(std::string_view path);

/// The folder that holds the last name of `path`, as std::filesystem::path::parent_path
/// gives it for a path with neither runs of separators nor a trailing one: "/a" for "/a/b",
/// "/" for "/a" and for "/", empty for "a".
std::string ParentPath(std::string_view path);

} // namespace ag
