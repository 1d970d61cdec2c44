#include "common/archive/ArchiveKey.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

namespace {

using ag::archive::ArchiveKey;
using agtest::PrintTo;

struct KeyRow {
    const char* name;
    const char* address;
    const char* host; ///< nullptr: no key
    const char* pathAndQuery;
};

const KeyRow kKeyRows[] = {
    {"plain", "http://photos.example/users/ann/7/photo/12/", "photos.example",
     "/users/ann/7/photo/12/"},
    {"query_kept", "http://photos.example/photo.php?id=12&big=1", "photos.example",
     "/photo.php?id=12&big=1"},
    {"host_caseless", "http://Photos.EXAMPLE/p/1", "photos.example", "/p/1"},
    {"path_case_kept", "http://photos.example/P/Ab", "photos.example", "/P/Ab"},
    {"https_is_the_same", "https://photos.example/p/1", "photos.example", "/p/1"},
    {"port_dropped", "http://photos.example:8080/p/1", "photos.example", "/p/1"},
    {"user_information_dropped", "http://ann:secret@photos.example/p/1", "photos.example", "/p/1"},
    {"fragment_dropped", "http://photos.example/p/1?a=b#top", "photos.example", "/p/1?a=b"},
    {"no_path", "http://photos.example", "photos.example", "/"},
    {"loopback_address", "http://127.0.0.1:41234/img/5.jpg", "127.0.0.1", "/img/5.jpg"},
    {"ipv6_literal", "http://[::1]:8080/img/5.jpg", "[::1]", "/img/5.jpg"},
    {"dot_segments_resolved", "http://photos.example/a/../p/1", "photos.example", "/p/1"},
    {"no_scheme", "photos.example/p/1", nullptr, nullptr},
    {"no_host", "http:///p/1", nullptr, nullptr},
    {"empty", "", nullptr, nullptr},
};

class ArchiveKeyOf : public testing::TestWithParam<KeyRow> {};

TEST_P(ArchiveKeyOf, TakesHostAndPathWithQueryOnly) {
    const KeyRow& row = GetParam();
    const std::optional<ArchiveKey> key = ArchiveKey::Of("albumgrab", row.address);
    if (!row.host) {
        EXPECT_FALSE(key.has_value());
        return;
    }
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->Layout(), "albumgrab");
    EXPECT_EQ(key->Host(), row.host);
    EXPECT_EQ(key->PathAndQuery(), row.pathAndQuery);
}

INSTANTIATE_TEST_SUITE_P(Addresses, ArchiveKeyOf, testing::ValuesIn(kKeyRows),
                         agtest::CaseName<KeyRow>);

TEST(ArchiveKey, SameSiteOverAnotherSchemeAndPortIsTheSamePhoto) {
    EXPECT_EQ(ArchiveKey::Of("albumgrab", "http://site.example/p/1"),
              ArchiveKey::Of("albumgrab", "https://SITE.example:8443/p/1"));
}

TEST(ArchiveKey, TheTwoLayoutsNeverShareAKey) {
    EXPECT_NE(ArchiveKey::Of("albumgrab", "http://site.example/p/1"),
              ArchiveKey::Of("albumgrab-legacy", "http://site.example/p/1"));
}

TEST(ArchiveKey, AnotherQueryIsAnotherPhoto) {
    EXPECT_NE(ArchiveKey::Of("albumgrab-legacy", "http://site.example/i.php?id=1"),
              ArchiveKey::Of("albumgrab-legacy", "http://site.example/i.php?id=10"));
}

} // namespace
