/*
 * Checks, one address per test, that the address of an album gives a folder name made of the
 * login, an underscore and the album number, and that addresses of other shapes give an empty
 * name.
 */
#include "albumgrab/AlbumFolderName.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct FolderNameCase {
    const char* name;
    std::string address;
    std::string folder; ///< empty: the address gives none
};

using agtest::PrintTo;

class AlbumFolderNameTest : public testing::TestWithParam<FolderNameCase> {};

TEST_P(AlbumFolderNameTest, IsLoginAndAlbumNumber) {
    // A refused address comes back as an empty string, not as an exception, so the same comparison
    // serves both kinds of row.
    EXPECT_EQ(albumgrab::AlbumFolderName(GetParam().address), GetParam().folder);
}

// In C1ControlInLogin the control is two bytes in UTF-8 but gives one "_"; the second "_" of
// "a__7" is the separator. The literal in NotUtf8Login is split because a hex escape takes in
// every hex digit after it, and "b" is one.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlbumFolderNameTest,
    testing::Values(FolderNameCase{"Album", "http://photohost.example/users/vasya/123456/",
                                   "vasya_123456"},
                    FolderNameCase{"NoLastSlash", "https://h:8080/users/anna/7", "anna_7"},
                    FolderNameCase{"CyrillicLogin", "http://h/users/Вася/12/", "Вася_12"},
                    // By the rule of file names: never hidden, no control, no byte that is not
                    // UTF-8 (one "_" each).
                    FolderNameCase{"HiddenLogin", "http://h/users/.x/7/", "_x_7"},
                    FolderNameCase{"C1ControlInLogin", "http://h/users/a\u009b/7/", "a__7"},
                    FolderNameCase{"NotUtf8Login",
                                   "http://h/users/a\xff\xfe"
                                   "b/7/",
                                   "a__b_7"},
                    FolderNameCase{"PhotoPage", "http://h/users/vasya/1/50001/", ""},
                    FolderNameCase{"AlbumNumberNotANumber", "http://h/users/vasya/abc/", ""},
                    FolderNameCase{"NoAlbumNumber", "http://h/users/vasya/", ""},
                    FolderNameCase{"EmptyLogin", "http://h/users//1/", ""},
                    FolderNameCase{"DotDotLogin", "http://h/users/../1/", ""},
                    FolderNameCase{"WithQuery", "http://h/users/vasya/1/?page=2", ""},
                    FolderNameCase{"OtherPath", "http://h/album.php?id=1001", ""},
                    FolderNameCase{"NoAddress", "not an address", ""}),
    agtest::CaseName<FolderNameCase>);

} // namespace
