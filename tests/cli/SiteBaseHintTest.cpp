#include "common/cli/SiteBaseHint.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct HintCase {
    const char* name;
    bool pagesFromSiteBase;
    const char* album;
    const char* siteBase;
    bool given;
    /// The line's start, or nullptr when no line is due.
    const char* hint;
};

void PrintTo(const HintCase& c, std::ostream* os) {
    *os << c.name;
}

class SiteBaseHintTest : public testing::TestWithParam<HintCase> {};

TEST_P(SiteBaseHintTest, WarnsOnlyOfASiteTheUserDidNotName) {
    const HintCase& c = GetParam();
    ag::cli::ProgramInfo program;
    program.pagesFromSiteBase = c.pagesFromSiteBase;
    ag::cli::Invocation invocation;
    invocation.album = c.album;
    invocation.siteBase = c.siteBase;
    invocation.siteBaseGiven = c.given;
    const auto hint = ag::cli::SiteBaseHint(program, invocation);
    if (!c.hint) {
        EXPECT_FALSE(hint.has_value()) << *hint;
        return;
    }
    ASSERT_TRUE(hint.has_value());
    EXPECT_TRUE(hint->starts_with(c.hint)) << *hint;
    EXPECT_NE(hint->find("--site-base"), std::string::npos) << *hint;
    EXPECT_NE(hint->find("ALBUMGRAB_SITE_BASE"), std::string::npos) << *hint;
}

constexpr const char* kBuiltIn = "http://photohost.example";

INSTANTIATE_TEST_SUITE_P(
    Cases, SiteBaseHintTest,
    testing::Values(
        HintCase{"Mirror", false, "http://mirror.example:8080/users/u/1/", kBuiltIn, false,
                 "Фотографии будут скачаны с http://photohost.example, а не с "
                 "http://mirror.example:8080;"},
        HintCase{"LegacyMirror", true, "http://127.0.0.1:5000/album.php?id=7", kBuiltIn, false,
                 "Страницы альбома и фотографии будут скачаны с http://photohost.example, а не с "
                 "http://127.0.0.1:5000 (из адреса альбома берётся только его номер);"},
        HintCase{"MirrorButSiteBaseGiven", false, "http://mirror.example/users/u/1/", kBuiltIn,
                 true, nullptr},
        HintCase{"SameSite", false, "http://photohost.example/users/u/1/", kBuiltIn, false,
                 nullptr},
        HintCase{"SameSiteOtherLetterCase", false, "http://PhotoHost.Example/users/u/1/", kBuiltIn,
                 false, nullptr},
        HintCase{"SameSiteWithItsDefaultPort", false, "http://photohost.example:80/users/u/1/",
                 kBuiltIn, false, nullptr},
        HintCase{"SameHostOtherPort", false, "http://photohost.example:8080/users/u/1/", kBuiltIn,
                 false, "Фотографии будут скачаны с http://photohost.example"},
        HintCase{"NoHostInTheAddress", true, "album.php?id=7", kBuiltIn, false, nullptr}),
    [](const testing::TestParamInfo<HintCase>& info) { return std::string(info.param.name); });

} // namespace
