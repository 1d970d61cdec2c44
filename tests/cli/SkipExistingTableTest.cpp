// --skip-existing in both programs, end to end against the sample site: a photo whose file is
// in the folder already is left as it is and counted as skipped; without the option it is
// fetched again.

#include "tests/cli/ProgramRun.h"
#include "tests/cli/SampleSiteProcess.h"
#include "tests/support/CaseName.h"
#include "tests/support/FolderListing.h"
#include "tests/support/TestFiles.h"
#include "tools/sample-site/SiteAddresses.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct SkipProgram {
    std::string name;
    std::string exe; ///< empty when the program is not built
    bool currentLayout;
};

const SkipProgram kPrograms[] = {{"albumgrab", ALBUMGRAB_EXE, true},
                                 {"albumgrab_legacy", LEGACY_EXE, false}};

using agtest::PrintTo;

struct SkipCase {
    std::string name;
    QStringList options; ///< given before the album address
    /// Whether the two files that were given other bytes keep them.
    bool kept;
    std::string out;
    /// The last line on standard error, or empty when there is to be none.
    std::string tally;
};

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

class SkipExisting : public testing::TestWithParam<std::tuple<SkipProgram, SkipCase>> {};

TEST_P(SkipExisting, LeavesPresentFilesAloneAndCountsThem) {
    const auto& [program, c] = GetParam();
    if (program.exe.empty())
        GTEST_SKIP() << program.name << " is not built";
    clitest::SampleSiteProcess site;
    const std::string album = program.currentLayout ? sample::AlbumAddress(site.Base())
                                                    : sample::LegacyAlbumAddress(site.Base());
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/photos";
    const auto environment = clitest::HeadlessEnvironment(site.Base());

    // A first run gives every file; then three are gone and two hold other bytes.
    const auto first = clitest::Run(program.exe, {"-q", Q(album), Q(folder)}, environment);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::vector<std::string> names = agtest::FileNames(folder);
    ASSERT_EQ(names.size(), 25u);
    std::map<std::string, std::string> photos;
    for (const std::string& name : names)
        photos[name] = agtest::ReadFile(folder + "/" + name);
    for (const std::string& name : {names[0], names[10], names[20]})
        ASSERT_TRUE(QFile::remove(Q(folder + "/" + name)));
    const std::vector<std::string> changed = {names[1], names[6]};
    for (const std::string& name : changed)
        ASSERT_TRUE(agtest::WriteFile(folder + "/" + name, "kept"));

    const auto second =
        clitest::Run(program.exe, c.options + QStringList{"-q", Q(album), Q(folder)}, environment);
    ASSERT_TRUE(second.finished);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out, c.out);
    EXPECT_EQ(second.err, c.tally.empty() ? "" : c.tally + "\n");
    EXPECT_EQ(agtest::FileNames(folder), names) << "every file is there again";
    for (const std::string& name : names) {
        const bool keeps = c.kept && (name == changed[0] || name == changed[1]);
        EXPECT_TRUE(agtest::ReadFile(folder + "/" + name) == (keeps ? "kept" : photos[name]))
            << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, SkipExisting,
    testing::Combine(
        testing::ValuesIn(kPrograms),
        testing::Values(SkipCase{"Skip",
                                 {"--skip-existing"},
                                 true,
                                 "Готово. Скачано 3 изображений\n",
                                 "Сохранено 3, пропущено (уже были в папке) 22, не сохранено 0"},
                        SkipCase{"FetchAgain", {}, false, "Готово. Скачано 25 изображений\n", ""})),
    agtest::CaseName<SkipExisting::ParamType>);

} // namespace
