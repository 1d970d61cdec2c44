#include "common/core/AddressPassword.h"
#include "common/core/JobTexts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct AddressCase {
    const char* name;
    std::string address;
    std::string shown;
};

void PrintTo(const AddressCase& c, std::ostream* os) {
    *os << c.name;
}

class WithoutPasswordTest : public testing::TestWithParam<AddressCase> {};

TEST_P(WithoutPasswordTest, HidesThePasswordAlone) {
    EXPECT_EQ(ag::WithoutPassword(GetParam().address), GetParam().shown);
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
        AddressCase{"AtSignsInThePassword", "http://user:se@cr:et@127.0.0.1/a",
                    "http://user:***@127.0.0.1/a"},
        AddressCase{"SchemeThatIsNoWebOne", "ftp://user:secret@127.0.0.1:1",
                    "ftp://user:***@127.0.0.1:1"},
        AddressCase{"NoValidHost", "http://user:secret@[zz", "http://user:***@[zz"},
        AddressCase{"NoScheme", "user:secret@127.0.0.1:3128", "user:***@127.0.0.1:3128"},
        AddressCase{"NoAddress", "Фото 1", "Фото 1"}, AddressCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<AddressCase>& info) { return info.param.name; });

TEST(WithoutPasswords, HidesThePasswordOfEveryAddressInAText) {
    EXPECT_EQ(ag::WithoutPasswords("Unsupported proxy syntax in 'http://user:secret@[zz'"),
              "Unsupported proxy syntax in 'http://user:***@[zz'");
    EXPECT_EQ(ag::WithoutPasswords("Request for http://a:b@h/1.jpg failed: moved to "
                                   "\"http://c:d@h/2.jpg\"\r\nby mail@example.org"),
              "Request for http://a:***@h/1.jpg failed: moved to \"http://c:***@h/2.jpg\"\r\n"
              "by mail@example.org");
    EXPECT_EQ(ag::WithoutPasswords("404 Not Found"), "404 Not Found");
}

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
