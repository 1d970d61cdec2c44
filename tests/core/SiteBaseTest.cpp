/*
 * Checks how the site part, meaning scheme, host and port, is taken from an album address, and how
 * a job chooses its site. Each row of the table goes through both AlbumSiteBase, which drops what
 * follows the host, and SiteBaseOf, which accepts an address only if nothing follows. Further
 * tests cover JobSiteBase, which adds a given site to the choice, and TrimBlanks.
 */
#include "common/core/SiteBase.h"

#include "tests/support/CaseName.h"

#include "common/core/Exceptions.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

struct AddressCase {
    const char* name;
    std::string text;
    std::optional<std::string> albumSite; ///< AlbumSiteBase
    std::optional<std::string> siteBase;  ///< SiteBaseOf
};

using agtest::PrintTo;

class SiteBaseRules : public testing::TestWithParam<AddressCase> {};

TEST_P(SiteBaseRules, AlbumSiteIsSchemeHostAndPortAndASiteBaseIsNothingMore) {
    const AddressCase& c = GetParam();
    EXPECT_EQ(ag::AlbumSiteBase(c.text), c.albumSite);
    EXPECT_EQ(ag::SiteBaseOf(c.text), c.siteBase);
}

// The scheme comes out in lower case while the host keeps its capitals. A user name and password
// are dropped from an album's site, but make the same address no site base; a single slash after
// the host is allowed and removed.
INSTANTIATE_TEST_SUITE_P(
    Cases, SiteBaseRules,
    testing::Values(
        AddressCase{"AlbumOnAMirror", "http://mirror.example:8080/users/vasya/1/",
                    "http://mirror.example:8080", std::nullopt},
        AddressCase{"LegacyAlbumOverHttps", "https://Photo.Example/album.php?id=5",
                    "https://Photo.Example", std::nullopt},
        AddressCase{"SchemeInCapitals", "HTTP://h/users/u/1/", "http://h", std::nullopt},
        AddressCase{"PasswordIsNoPartOfTheSite", "http://user:secret@h:81/users/u/1/",
                    "http://h:81", std::nullopt},
        AddressCase{"Ipv6Host", "http://[::1]:8080/users/u/1/", "http://[::1]:8080", std::nullopt},
        AddressCase{"BareSite", "http://127.0.0.1:8080/", "http://127.0.0.1:8080",
                    "http://127.0.0.1:8080"},
        AddressCase{"SiteWithoutSlash", "https://h", "https://h", "https://h"},
        AddressCase{"NoScheme", "users/vasya/1/", std::nullopt, std::nullopt},
        AddressCase{"OtherScheme", "ftp://h/users/u/1/", std::nullopt, std::nullopt},
        AddressCase{"FileAddress", "file:///etc/passwd", std::nullopt, std::nullopt},
        AddressCase{"NoHost", "http://", std::nullopt, std::nullopt},
        // libcurl reads the first path segment of these as the host.
        AddressCase{"ThreeSlashes", "http:///users/x/1/", std::nullopt, std::nullopt},
        AddressCase{"OneSlash", "https:/users/x/1/", std::nullopt, std::nullopt},
        AddressCase{"ThreeSlashesBeforeAHost", "http:///127.0.0.1:8080/", std::nullopt,
                    std::nullopt},
        AddressCase{"Empty", "", std::nullopt, std::nullopt},
        AddressCase{"SiteWithPassword", "http://user:secret@h/", "http://h", std::nullopt},
        AddressCase{"SiteWithQuery", "http://h/?a=1", "http://h", std::nullopt}),
    agtest::CaseName<AddressCase>);

TEST(JobSiteBase, GivenSiteWinsButNeverSavesAnAlbumWithoutAHost) {
    EXPECT_EQ(ag::JobSiteBase(std::nullopt, "http://a.example:81/users/u/1/"),
              "http://a.example:81");
    EXPECT_EQ(ag::JobSiteBase("http://b.example", "http://a.example/users/u/1/"),
              "http://b.example");
    // The album is checked even when a site is given, so a good site does not rescue a bad album
    // address.
    for (const char* album : {"users/u/1/", "ftp://a.example/album.php?id=1", ""}) {
        EXPECT_THROW((void)ag::JobSiteBase("http://b.example", album), ag::EJobInputError) << album;
        // EXPECT_THROW does not look at the message, so the call is made again, this time without
        // a given site, to compare the text.
        try {
            (void)ag::JobSiteBase(std::nullopt, album);
            // Reached only if nothing was thrown; without it such an album would pass unnoticed.
            ADD_FAILURE() << album << " was taken";
        } catch (const ag::EJobInputError& error) {
            EXPECT_STREQ(error.what(), ag::texts::kBadAlbumAddress);
        }
    }
}

// Tabs and line ends count as blanks too, and text made only of blanks becomes empty.
TEST(TrimBlanks, DropsBlanksAroundAndKeepsThoseInside) {
    EXPECT_EQ(ag::TrimBlanks(" \t http://h/a b/\r\n"), "http://h/a b/");
    EXPECT_EQ(ag::TrimBlanks(" \t\n"), "");
    EXPECT_EQ(ag::TrimBlanks("x"), "x");
}

} // namespace
