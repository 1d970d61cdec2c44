#include "common/core/AddressPassword.h"

#include "common/core/JobTexts.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct AddressCase {
    const char* name;
    std::string address; ///< one address, or a text that names some
    std::string shown;   ///< by WithoutPasswords, and by WithoutPassword for one address
    bool text = false;   ///< `address` is a text of words
};

using agtest::PrintTo;

class WithoutPasswordTest : public testing::TestWithParam<AddressCase> {};

TEST_P(WithoutPasswordTest, HidesThePasswordAlone) {
    const AddressCase& c = GetParam();
    EXPECT_EQ(ag::WithoutPasswords(c.address), c.shown);
    if (!c.text)
        EXPECT_EQ(ag::WithoutPassword(c.address), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WithoutPasswordTest,
    testing::Values(
        AddressCase{"UserAndPassword", "http://user:secret@127.0.0.1:8080/users/demo/1001/",
                    "http://user:***@127.0.0.1:8080/users/demo/1001/"},
        AddressCase{"HttpsWithQuery", "https://ivan:p%40ss@photo.example/a.php?id=7&x=y",
                    "https://ivan:***@photo.example/a.php?id=7&x=y"},
        AddressCase{"NoUserInformation", "http://127.0.0.1:8080/photo/a@b:c.jpg",
                    "http://127.0.0.1:8080/photo/a@b:c.jpg"},
        AddressCase{"UserWithoutPassword", "http://user@127.0.0.1/a", "http://user@127.0.0.1/a"},
        AddressCase{"EmptyPassword", "http://user:@127.0.0.1/a", "http://user:***@127.0.0.1/a"},
        AddressCase{"SchemeThatIsNoWebOne", "ftp://user:secret@127.0.0.1:1",
                    "ftp://user:***@127.0.0.1:1"},
        // What libcurl cannot read is hidden from "//" up to the last "@": a raw "/", "?" or
        // "#" in a password ends the authority early for any parser.
        AddressCase{"NoValidHost", "http://user:secret@[zz", "http://***@[zz"},
        AddressCase{"AtSignsInThePassword", "http://user:se@cr:et@127.0.0.1/a",
                    "http://***@127.0.0.1/a"},
        AddressCase{"RawSlashInThePassword", "http://alice:se/cret@127.0.0.1:1",
                    "http://***@127.0.0.1:1"},
        AddressCase{"RawHashInThePassword", "http://alice:se#cret@127.0.0.1:9/users/a/1/",
                    "http://***@127.0.0.1:9/users/a/1/"},
        AddressCase{"RawQuestionMarkInThePassword", "https://alice:se?cret@h/album.php?id=1",
                    "https://***@h/album.php?id=1"},
        AddressCase{"RawSlashAndAtSignsInThePassword", "http://alice:s/e@c@ret@h:81/a",
                    "http://***@h:81/a"},
        AddressCase{"NoScheme", "user:secret@127.0.0.1:3128", "user:***@127.0.0.1:3128"},
        AddressCase{"NoSchemeRawSlashInThePassword", "user:se/cret@127.0.0.1:3128",
                    "***@127.0.0.1:3128"},
        AddressCase{"ProxyThatIsNoAddress", "Unsupported proxy syntax in 'http://user:secret@[zz'",
                    "Unsupported proxy syntax in 'http://***@[zz'", true},
        AddressCase{"ProxyWithARawSlash",
                    "Unsupported proxy syntax in 'http://alice:se/cret@127.0.0.1:1'",
                    "Unsupported proxy syntax in 'http://***@127.0.0.1:1'", true},
        // A blank or a quote in the password cuts its word short: the hiding reaches the next "@".
        AddressCase{"BlankInThePassword",
                    "Unsupported proxy syntax in 'http://alice:se cr\"et@127.0.0.1:1' (x)",
                    "Unsupported proxy syntax in 'http://***@127.0.0.1:1' (x)", true},
        AddressCase{"SeveralAddresses",
                    "Request for http://a:b@h/1.jpg failed: moved to \"http://c:d@h/2.jpg\"\r\nby "
                    "mail@example.org",
                    "Request for http://a:***@h/1.jpg failed: moved to \"http://c:***@h/2.jpg\"\r\n"
                    "by mail@example.org",
                    true},
        AddressCase{"NoAddress", "Фото 1", "Фото 1"}, AddressCase{"Empty", "", ""}),
    agtest::CaseName<AddressCase>);

// Every text of the programs that names an address shows it without its password.
TEST(TextsNamingAnAddress, ShowNoPassword) {
    const std::string address = "http://user:secret@127.0.0.1:8080/photo/u/1/7.jpg";
    for (const std::string& text :
         {ag::texts::PhotoNotStored(7, "Sea.jpg", "Request for " + address + " failed", address),
          ag::texts::PhotoNotStored(7, "Sea.jpg", "404 Not Found", "http://127.0.0.1:8080/7.jpg",
                                    address),
          ag::texts::PageTooLarge(address, 64 * 1024 * 1024),
          ag::texts::ProxyFailure(address, "Connection refused")}) {
        EXPECT_EQ(text.find("secret"), std::string::npos) << text;
        EXPECT_NE(text.find("http://user:***@127.0.0.1:8080"), std::string::npos) << text;
    }
}

} // namespace
