/*
 * Compares ag::LexicallyNormal and ag::ParentPath with std::filesystem on fixed lists of paths.
 * The expected values are computed by the library during the run, so a new case needs only its
 * path.
 */
#include "common/core/PathText.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

// std::filesystem is the reference: each path must come out as its lexically_normal and its
// parent_path give it.
TEST(PathText, NormalFormIsTheStandardLibrarys) {
    // The list mixes dots, repeated and trailing slashes, and climbs past the start. For example
    // "a/.." becomes ".", "a/." keeps its slash as "a/", "/.." stays at "/", and "a/b/../../.."
    // leaves "..". Names such as "...", "..c" and "~" are ordinary ones.
    for (const char* path : {"",
                             "/",
                             "//",
                             "///a",
                             ".",
                             "..",
                             "./",
                             "../",
                             "a",
                             "a/",
                             "a//",
                             "a/.",
                             "a/./",
                             "./a",
                             "a/./b",
                             "a//b",
                             "a/..",
                             "a/../",
                             "a/b/..",
                             "a/b/../",
                             "a/b/../..",
                             "a/b/../../..",
                             "../a",
                             "../../a/b",
                             "../.",
                             "./..",
                             "a/../..",
                             "/..",
                             "/../a",
                             "/a/..",
                             "/a/../..",
                             "/a/b/../c/./d/",
                             "/tmp",
                             "/tmp/",
                             "/tmp//x/",
                             "~/Pictures/../album",
                             "a/.b/..c/...",
                             "/usr/bin/../share/locale",
                             ".hidden/./",
                             "a/b/c/../../d/../e/"}) {
        // Adds the path to a failure message, since the check itself is the same line for the
        // whole list.
        SCOPED_TRACE(path);
        EXPECT_EQ(ag::LexicallyNormal(path), std::filesystem::path(path).lexically_normal());
    }
}

TEST(PathText, ParentIsTheStandardLibrarys) {
    // The root is its own parent, and a single relative name such as "a" has an empty one.
    for (const char* path : {"/", "/a", "/a/b", "a", "a/b", "a/b/c", ".", "..", "../a", "/.."}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ag::ParentPath(path), std::filesystem::path(path).parent_path());
    }
}

} // namespace
