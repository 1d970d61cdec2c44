// Where the photos (for albumgrab-legacy, the pages and the photos) come from: the album's own
// site, or the one that ALBUMGRAB_SITE_BASE names, or the one that --site-base names, the
// option winning.

#include "tests/cli/EndToEnd.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace clitest {
namespace {

struct SiteBaseEnd {
    int exitStatus;
    std::string out;
};

struct SiteBaseRow {
    std::string name;
    /// ALBUMGRAB_SITE_BASE names the sample site / a dead one; unset when nothing.
    std::optional<bool> environmentIsLive = {};
    std::optional<bool> optionIsLive = {}; ///< --site-base names the sample site / a dead one
    std::optional<SiteBaseEnd> albumgrab = {};
    std::optional<SiteBaseEnd> legacy = {};
};

class SiteBase : public ProgramTable<SiteBaseRow> {};

TEST_P(SiteBase, OptionWinsOverTheVariableWhichWinsOverTheAlbumsOwnSite) {
    const SiteBaseRow& c = Case();
    SampleSiteProcess site;
    const std::string dead = DeadSiteBase();
    QStringList arguments;
    if (c.optionIsLive)
        arguments << "--site-base" << Q((*c.optionIsLive ? site.Base() : dead) + "/");
    // The album address always names the live site; the site base decides where the rest
    // of the requests go (albumgrab: the photos; albumgrab-legacy: everything).
    arguments << Q(AlbumAddress(TheProgram(), site.Base())) << dir_.path();
    const auto result = clitest::Run(TheProgram().exe, arguments,
                                     HeadlessEnvironment(!c.environmentIsLive   ? ""
                                                         : *c.environmentIsLive ? site.Base()
                                                                                : dead));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, Expected().exitStatus) << result.err;
    EXPECT_EQ(result.out, Expected().out);
}

const SiteBaseEnd kAllStored{0, "Готово. Скачано 25 изображений\n"};

INSTANTIATE_TEST_SUITE_P(
    Cases, SiteBase,
    testing::ValuesIn(ForEachProgram(std::vector<SiteBaseRow>{
        {.name = "AlbumsOwnSite", .albumgrab = kAllStored, .legacy = kAllStored},
        {.name = "Variable",
         .environmentIsLive = true,
         .albumgrab = kAllStored,
         .legacy = kAllStored},
        {.name = "OptionOverDeadVariable",
         .environmentIsLive = false,
         .optionIsLive = true,
         .albumgrab = kAllStored,
         .legacy = kAllStored},
        // albumgrab: every photo request goes nowhere, and each photo fails alone.
        // albumgrab-legacy: the album's pages go nowhere, and the job fails.
        {.name = "DeadOptionOverVariable",
         .environmentIsLive = true,
         .optionIsLive = false,
         .albumgrab = SiteBaseEnd{4, "Готово. Скачано 0 изображений\n"},
         .legacy = SiteBaseEnd{1, ""}},
    })),
    agtest::CaseName<SiteBase::ParamType>);

} // namespace
} // namespace clitest
